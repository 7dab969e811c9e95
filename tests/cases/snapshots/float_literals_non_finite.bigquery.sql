/* START_OF_QUERY reference: default */
WITH
CTE_9ZXT8YA4_0 AS (
    SELECT CAST('inf' AS FLOAT64) AS `A`,
        CAST('-inf' AS FLOAT64) AS `B`,
        CAST('-inf' AS FLOAT64) AS `C`,
        CAST('nan' AS FLOAT64) AS `D`,
        CAST(1.5 + 2.25 AS FLOAT64) AS `E`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `C`,
    `D`,
    `E`
FROM CTE_9ZXT8YA4_0
/* END_OF_QUERY reference: default */
