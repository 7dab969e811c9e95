/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT CAST(CAST(3 * 10 AS BIGINT) + 4 AS BIGINT) AS "R",
        CAST(CAST(5 * 10 AS BIGINT) + CAST(5 + 1 AS BIGINT) AS BIGINT) AS "T"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "T"
FROM CTE_Q9YJQETU_0
/* END_OF_QUERY reference: default */
