/* START_OF_QUERY reference: default */
WITH
CTE_2FY9EDSJ_0 AS (
    (
        SELECT field_1 as `A`,
            field_2 as `B`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(5, 2) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(-5, 2) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(7, 2) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(-9, 4) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(2, 3) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_2FY9EDSJ_1 AS (
    SELECT CAST(`A` AS INT64) AS `A`,
        CAST(`B` AS INT64) AS `B`
    FROM CTE_2FY9EDSJ_0
),
CTE_2FY9EDSJ_2 AS (
    SELECT CAST((CAST(CAST(`A` AS FLOAT64) AS FLOAT64) / CAST(CAST(`B` AS FLOAT64) AS FLOAT64)) AS FLOAT64) AS `D`,
        CAST(ROUND(CAST(`A` AS FLOAT64) / CAST(`B` AS FLOAT64)) AS INT64) AS `Q`,
        CAST(ROUND(SAFE_DIVIDE(CAST(`A` AS FLOAT64), CAST(`B` AS FLOAT64))) AS INT64) AS `T`,
        CAST((SAFE_DIVIDE(CAST(CAST(`A` AS FLOAT64) AS FLOAT64), CAST(CAST(`B` AS FLOAT64) AS FLOAT64))) AS FLOAT64) AS `TD`,
        `A`,
        `B`
    FROM CTE_2FY9EDSJ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `Q`,
    `T`,
    `D`,
    `TD`
FROM CTE_2FY9EDSJ_2
ORDER BY `A`
/* END_OF_QUERY reference: default */
