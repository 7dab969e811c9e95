/* START_OF_QUERY reference: default */
WITH
CTE_TWE47X4M_0 AS (
    SELECT CAST(CAST(2 * 3 AS BIGINT) * (CAST(CAST(2 * 3 AS BIGINT) + 2 AS BIGINT)) AS BIGINT) AS "C",
        CAST(2 * 3 AS BIGINT) AS "D",
        CAST(CAST(2 * 3 AS BIGINT) + 2 AS BIGINT) AS "S"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "S",
    "D",
    "C"
FROM CTE_TWE47X4M_0
/* END_OF_QUERY reference: default */
