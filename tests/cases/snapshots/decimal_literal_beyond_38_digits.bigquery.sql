/* START_OF_QUERY reference: default */
WITH
CTE_24Y99AU3_0 AS (
    SELECT 1e-39 AS `B`,
        CAST(1e-39 + 1e-39 AS FLOAT64) AS `C`,
        -1.2345678901234568e+29 AS `D`,
        CAST(STRUCT(1e-39) AS STRUCT<x FLOAT64>) AS `R`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `B`,
    `C`,
    `D`,
    `R`
FROM CTE_24Y99AU3_0
/* END_OF_QUERY reference: default */
