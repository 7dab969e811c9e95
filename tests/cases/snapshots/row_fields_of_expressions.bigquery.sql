/* START_OF_QUERY reference: default */
WITH
CTE_2WK26QBK_0 AS (
    SELECT 5 AS `A`,
        CAST(ARRAY[CAST(STRUCT(1, 2) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(3, CAST(NULL AS INT64)) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>) AS `L`,
        CAST(STRUCT(CAST(1 + 1 AS INT64), 2) AS STRUCT<field_1 INT64, field_2 INT64>) AS `R`
),
CTE_2WK26QBK_1 AS (
    SELECT CAST(STRUCT(`A`, CAST(`A` * 2 AS INT64)) AS STRUCT<a INT64, field_2 INT64>) AS `N`,
        `L`,
        `R`
    FROM CTE_2WK26QBK_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `R`,
    `L`,
    `N`
FROM CTE_2WK26QBK_1
/* END_OF_QUERY reference: default */
