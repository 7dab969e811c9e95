/* START_OF_QUERY reference: default */
WITH
CTE_N5GWFZHG_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1.5, -0.25] AS ARRAY<FLOAT64>)
        ) AS `X`
    )
),
CTE_N5GWFZHG_1 AS (
    SELECT CAST(`X` AS FLOAT64) AS `X`
    FROM CTE_N5GWFZHG_0
),
CTE_N5GWFZHG_2 AS (
    SELECT CAST(ARRAY[`X`] AS ARRAY<FLOAT64>) AS `A`,
        CAST(STRUCT(`X`) AS STRUCT<f FLOAT64>) AS `R`,
        CAST(`X` * 2 AS FLOAT64) AS `Y`
    FROM CTE_N5GWFZHG_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `Y`,
    `R`,
    `A`
FROM CTE_N5GWFZHG_2
/* END_OF_QUERY reference: default */
