/* START_OF_QUERY reference: default */
WITH
CTE_8BEQP866_0 AS (
    (
        SELECT field_1 as `N`,
            field_2 as `X`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, CAST('inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(2, 1.004) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, CAST('nan' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(4, -1.04) AS STRUCT<field_1 INT64, field_2 FLOAT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 FLOAT64>>)
            )
        )
    )
),
CTE_8BEQP866_1 AS (
    SELECT CAST(`N` AS INT64) AS `N`,
        CAST(`X` AS FLOAT64) AS `X`
    FROM CTE_8BEQP866_0
),
CTE_8BEQP866_2 AS (
    SELECT CASE
        WHEN IS_INF(`X`) OR IS_INF(-1.0) THEN NULL
        WHEN IS_NAN(`X`) OR IS_NAN(-1.0) THEN NULL
        ELSE (CASE
            WHEN abs(`X`) < 1e22 AND abs(-1.0) < 1e22 THEN (CAST(CASE
                WHEN abs(`X`) < 1e22 THEN `X`
            END AS BIGNUMERIC(38, 1)) = CAST(CASE
                WHEN abs(-1.0) < 1e22 THEN -1.0
            END AS BIGNUMERIC(38, 1)))
            ELSE (`X` = -1.0)
        END)
    END AS `NEAR_MINUS_ONE`,
        CASE
            WHEN IS_INF(`X`) OR IS_INF(1.0) THEN NULL
            WHEN IS_NAN(`X`) OR IS_NAN(1.0) THEN NULL
            ELSE (CASE
                WHEN abs(`X`) < 1e22 AND abs(1.0) < 1e22 THEN (CAST(CASE
                    WHEN abs(`X`) < 1e22 THEN `X`
                END AS BIGNUMERIC(38, 2)) = CAST(CASE
                    WHEN abs(1.0) < 1e22 THEN 1.0
                END AS BIGNUMERIC(38, 2)))
                ELSE (`X` = 1.0)
            END)
        END AS `NEAR_ONE`,
        `N`
    FROM CTE_8BEQP866_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `NEAR_ONE`,
    `NEAR_MINUS_ONE`
FROM CTE_8BEQP866_2
ORDER BY `N`
/* END_OF_QUERY reference: default */
