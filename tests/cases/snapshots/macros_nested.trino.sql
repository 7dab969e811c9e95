/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(CAST(CAST(CAST(1 * 10 AS BIGINT) + 2 AS BIGINT) * 10 AS BIGINT) + CAST(CAST(3 * 10 AS BIGINT) + 4 AS BIGINT) AS BIGINT) AS "R",
        CAST(CAST(CAST(CAST(1 * 10 AS BIGINT) + 2 AS BIGINT) * 10 AS BIGINT) + 5 AS BIGINT) AS "S",
        GREATEST(GREATEST(1, 3), 3) AS "T",
        GREATEST(GREATEST(GREATEST(9, 3), 3), 3) AS "U"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "S",
    "T",
    "U"
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
