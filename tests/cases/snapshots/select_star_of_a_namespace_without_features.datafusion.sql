/* START_OF_QUERY reference: default */
WITH
CTE_KV9PDW5G_0 AS (
    SELECT 1 AS "X"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "X"
FROM CTE_KV9PDW5G_0
/* END_OF_QUERY reference: default */
