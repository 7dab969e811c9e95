/* START_OF_QUERY reference: default */
WITH
CTE_2MQERGM6_0 AS (
    SELECT CAST('2.5' AS FLOAT64) AS `D`,
        CAST(CAST('12' AS INT64) + 1 AS INT64) AS `N`,
        CAST(3 AS STRING) AS `S`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `S`,
    `D`
FROM CTE_2MQERGM6_0
/* END_OF_QUERY reference: default */
