/* START_OF_QUERY reference: default */
WITH
CTE_2455PHZ5_0 AS (
    (
        SELECT field_1 as `X`,
            field_2 as `Y`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(2.7, CAST(ROUND(NUMERIC '2.7', 1) AS NUMERIC)) AS STRUCT<field_1 FLOAT64, field_2 NUMERIC>), CAST(STRUCT(-2.7, CAST(ROUND(NUMERIC '-2.7', 1) AS NUMERIC)) AS STRUCT<field_1 FLOAT64, field_2 NUMERIC>), CAST(STRUCT(2.5, CAST(ROUND(NUMERIC '2.5', 1) AS NUMERIC)) AS STRUCT<field_1 FLOAT64, field_2 NUMERIC>), CAST(STRUCT(-0.5, CAST(ROUND(NUMERIC '-0.5', 1) AS NUMERIC)) AS STRUCT<field_1 FLOAT64, field_2 NUMERIC>), CAST(STRUCT(3.5, CAST(ROUND(NUMERIC '3.5', 1) AS NUMERIC)) AS STRUCT<field_1 FLOAT64, field_2 NUMERIC>)] AS ARRAY<STRUCT<field_1 FLOAT64, field_2 NUMERIC(2, 1)>>)
            )
        )
    )
),
CTE_2455PHZ5_1 AS (
    SELECT CAST(`X` AS FLOAT64) AS `X`,
        CAST(`Y` AS NUMERIC(2, 1)) AS `Y`
    FROM CTE_2455PHZ5_0
),
CTE_2455PHZ5_2 AS (
    SELECT CAST(TRUNC(`X`) AS INT64) AS `C`,
        CAST(TRUNC(`Y`) AS INT64) AS `D`,
        CAST(TRUNC(`X`) AS INT64) AS `P`,
        SAFE_CAST(TRUNC(`X`) AS INT64) AS `T`,
        SAFE_CAST(TRUNC(`X`) AS INT64) AS `U`,
        `X`
    FROM CTE_2455PHZ5_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `C`,
    `P`,
    `T`,
    `U`,
    `D`
FROM CTE_2455PHZ5_2
ORDER BY `X`
/* END_OF_QUERY reference: default */
