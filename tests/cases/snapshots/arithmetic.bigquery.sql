/* START_OF_QUERY reference: default */
WITH
CTE_2TVDT73K_0 AS (
    SELECT (CAST(2 + 2 AS INT64)) AS `N`,
        CAST(1 + CAST(2 * 3 AS INT64) AS INT64) AS `X`,
        CAST(CAST(10 AS FLOAT64) / CAST(4 AS FLOAT64) AS FLOAT64) AS `Y`,
        MOD(7, 4) AS `Z`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `Y`,
    `Z`,
    `N`
FROM CTE_2TVDT73K_0
/* END_OF_QUERY reference: default */
