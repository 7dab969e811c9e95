/* START_OF_QUERY reference: default */
WITH
CTE_FJ352EPW_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `Y`,
            field_3 as `X`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 1.0, 2.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(1, CAST(NULL AS FLOAT64), 3.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(1, 4.0, CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(2, 2.0, 1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(2, 4.0, 2.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(2, 6.0, 3.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(3, 1.0, 2.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(3, 5.0, 2.0) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>), CAST(STRUCT(3, 7.0, CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 FLOAT64, field_3 FLOAT64>>)
            )
        )
    )
),
CTE_FJ352EPW_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`X` AS FLOAT64) AS `X`,
        CAST(`Y` AS FLOAT64) AS `Y`
    FROM CTE_FJ352EPW_0
),
CTE_FJ352EPW_2 AS (
    SELECT (CASE
        WHEN abs(`X`) < 1e22 AND abs(3.0) < 1e22 THEN (CAST(CASE
            WHEN abs(`X`) < 1e22 THEN `X`
        END AS BIGNUMERIC(38, 0)) < CAST(CASE
            WHEN abs(3.0) < 1e22 THEN 3.0
        END AS BIGNUMERIC(38, 0)))
        ELSE (`X` < 3.0)
    END) AS `UNNAMED_FEATURE_9SR749`,
        `K`,
        `X`,
        `Y`
    FROM CTE_FJ352EPW_1
),
CTE_FJ352EPW_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN CASE
                        WHEN NOT (VAR_POP(CASE
                            WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `X`
                        END) = 0 OR VAR_POP(CASE
                            WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `Y`
                        END) = 0) THEN CORR(`Y`, `X`)
                    END
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN COVAR_POP(`Y`, `X`)
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN COVAR_SAMP(`Y`, `X`)
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN COVAR_POP(`Y`, `X`) / NULLIF(VAR_POP(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `X`
                    END), 0)
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN AVG(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `Y`
                    END) - (COVAR_POP(`Y`, `X`) / NULLIF(VAR_POP(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `X`
                    END), 0)) * AVG(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `X`
                    END)
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN 1
                    END) >= 2 THEN CASE
                        WHEN VAR_POP(CASE
                            WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `X`
                        END) = 0 THEN NULL
                        WHEN VAR_POP(CASE
                            WHEN `Y` IS NOT NULL AND `X` IS NOT NULL THEN `Y`
                        END) = 0 THEN 1
                        ELSE POWER(CORR(`Y`, `X`), 2)
                    END
                END AS FLOAT64),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN `Y` IS NOT NULL AND `X` IS NOT NULL AND `UNNAMED_FEATURE_9SR749` THEN 1
                    END) >= 2 THEN COVAR_POP(CASE
                        WHEN `UNNAMED_FEATURE_9SR749` THEN `Y`
                    END, CASE
                        WHEN `UNNAMED_FEATURE_9SR749` THEN `X`
                    END)
                END AS FLOAT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_FJ352EPW_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_FJ352EPW_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as FLOAT64) AS `C`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as FLOAT64) AS `CP`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(7)]
            as FLOAT64) AS `CPF`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as FLOAT64) AS `CS`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(5)]
            as FLOAT64) AS `IC`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(6)]
            as FLOAT64) AS `R2`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as FLOAT64) AS `SL`,
        `K`
    FROM CTE_FJ352EPW_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `C`,
    `CP`,
    `CS`,
    `SL`,
    `IC`,
    `R2`,
    `CPF`
FROM CTE_FJ352EPW_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
