/* START_OF_QUERY reference: default */
WITH
CTE_HFZGADNE_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(5, 'x') AS ROW(a BIGINT, b VARCHAR)), CAST(ROW(7, 'y') AS ROW(a BIGINT, b VARCHAR)), CAST(ROW(9, 'z') AS ROW(a BIGINT, b VARCHAR))] AS ARRAY(ROW(a BIGINT, b VARCHAR)))
        ) WITH ORDINALITY AS t1("A", "B", "N")
    )
),
CTE_HFZGADNE_1 AS (
    SELECT CAST("A" AS BIGINT) AS "A",
        CAST("B" AS VARCHAR) AS "B",
        CAST("N" AS BIGINT) AS "N"
    FROM CTE_HFZGADNE_0
),
CTE_HFZGADNE_2 AS (
    SELECT CAST("A" * "N" AS BIGINT) AS "AN",
        "B",
        "N"
    FROM CTE_HFZGADNE_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "N",
    "AN",
    "B"
FROM CTE_HFZGADNE_2
ORDER BY "N"
/* END_OF_QUERY reference: default */
