/* START_OF_QUERY reference: default */
WITH
CTE_Z4XM3Q64_0 AS (
    (
        SELECT `V`,
            ORDINALITY_OFFSET_XXX + 1 AS `N`
        FROM UNNEST(
            CAST(ARRAY[10, CAST(NULL AS INT64), 30] AS ARRAY<INT64>)
        ) AS `V` WITH
        OFFSET AS ORDINALITY_OFFSET_XXX
    )
),
CTE_Z4XM3Q64_1 AS (
    SELECT CAST(`N` AS INT64) AS `N`,
        CAST(`V` AS INT64) AS `V`
    FROM CTE_Z4XM3Q64_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `V`,
    `N`
FROM CTE_Z4XM3Q64_1
ORDER BY `N`
/* END_OF_QUERY reference: default */
