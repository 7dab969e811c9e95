/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(CAST(CAST(CAST(1 * 10 AS INT64) + 2 AS INT64) * 10 AS INT64) + CAST(CAST(3 * 10 AS INT64) + 4 AS INT64) AS INT64) AS `R`,
        CAST(CAST(CAST(CAST(1 * 10 AS INT64) + 2 AS INT64) * 10 AS INT64) + 5 AS INT64) AS `S`,
        GREATEST(GREATEST(1, 3), 3) AS `T`,
        GREATEST(GREATEST(GREATEST(9, 3), 3), 3) AS `U`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `R`,
    `S`,
    `T`,
    `U`
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
