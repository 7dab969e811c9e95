/* START_OF_QUERY reference: default */
WITH
CTE_2WW6NW56_0 AS (
    SELECT CAST(NULL AS ARRAY<INT64>) AS `A`,
        SAFE_CAST(NULL AS ARRAY<STRING>) AS `B`,
        COALESCE(CAST(NULL AS INT64), 5) AS `K`,
        SAFE_CAST(NULL AS INT64) AS `N`,
        CAST(NULL AS STRUCT<x INT64>) AS `R`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `R`,
    `N`,
    `K`
FROM CTE_2WW6NW56_0
/* END_OF_QUERY reference: default */
