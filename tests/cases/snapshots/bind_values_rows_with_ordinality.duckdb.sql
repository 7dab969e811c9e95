/* START_OF_QUERY reference: default */
WITH
CTE_HFZGADNE_0 AS (
    (
        SELECT t['a'] as "A",
            t['b'] as "B",
            o as "N"
        FROM UNNEST(
            CAST(ARRAY[STRUCT_PACK("a" := 5, "b" := 'x'), STRUCT_PACK("a" := 7, "b" := 'y'), STRUCT_PACK("a" := 9, "b" := 'z')] AS ROW("a" BIGINT, "b" VARCHAR)[])
        ) WITH ORDINALITY AS u(t, o)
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
