/* START_OF_QUERY reference: default */
WITH
CTE_2JQJZ9ZX_0 AS (
    SELECT CAST(CAST(7 + 7 AS BIGINT) * 2 AS BIGINT) AS "P",
        CAST(CAST(1 + 10 AS BIGINT) + 1 AS BIGINT) AS "V"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "V",
    "P"
FROM CTE_2JQJZ9ZX_0
/* END_OF_QUERY reference: default */
