/* START_OF_QUERY reference: default */
WITH
CTE_2YTJQ1SP_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 'a') AS ROW(field_1 BIGINT, field_2 VARCHAR)), CAST(ROW(2, 'b') AS ROW(field_1 BIGINT, field_2 VARCHAR)), CAST(ROW(3, 'a') AS ROW(field_1 BIGINT, field_2 VARCHAR))] AS ARRAY(ROW(field_1 BIGINT, field_2 VARCHAR)))
        ) AS t1("X", "K")
    )
),
CTE_2YTJQ1SP_1 AS (
    SELECT CAST("K" AS VARCHAR) AS "K",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2YTJQ1SP_0
),
CTE_2YTJQ1SP_2 AS (
    SELECT CAST("X" * 10 AS BIGINT) AS "OTHER",
        "K"
    FROM CTE_2YTJQ1SP_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "K",
    "OTHER"
FROM CTE_2YTJQ1SP_2
ORDER BY "OTHER"
/* END_OF_QUERY reference: default */
