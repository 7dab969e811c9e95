/* START_OF_QUERY reference: default */
WITH
CTE_2HZSF5P9_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `X`,
            field_3 as `D`,
            field_4 as `C`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 2, 1.5, CAST(ROUND(NUMERIC '1.125', 3) AS NUMERIC)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>), CAST(STRUCT(1, -3, -2.0, CAST(ROUND(NUMERIC '-0.005', 3) AS NUMERIC)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>), CAST(STRUCT(1, CAST(NULL AS INT64), CAST(NULL AS FLOAT64), CAST(ROUND(NUMERIC '1.125', 3) AS NUMERIC)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>), CAST(STRUCT(2, CAST(NULL AS INT64), CAST(NULL AS FLOAT64), CAST(NULL AS NUMERIC(18, 3))) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>), CAST(STRUCT(2, 5, 4.0, CAST(ROUND(NUMERIC '999.999', 3) AS NUMERIC)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>), CAST(STRUCT(3, CAST(NULL AS INT64), CAST(NULL AS FLOAT64), CAST(NULL AS NUMERIC(18, 3))) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64, field_4 NUMERIC(18, 3)>>)
            )
        )
    )
),
CTE_2HZSF5P9_1 AS (
    SELECT CAST(`C` AS NUMERIC(18, 3)) AS `C`,
        CAST(`D` AS FLOAT64) AS `D`,
        CAST(`K` AS INT64) AS `K`,
        CAST(`X` AS INT64) AS `X`
    FROM CTE_2HZSF5P9_0
),
CTE_2HZSF5P9_2 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(APPROX_QUANTILES(`X`, 100)[OFFSET(CAST(0 * 100 AS INT64))] AS INT64),
                CAST(APPROX_QUANTILES(`X`, 100)[OFFSET(CAST(1.0 * 100 AS INT64))] AS INT64),
                CAST(APPROX_QUANTILES(`D`, 100)[OFFSET(CAST(CAST(ROUND(NUMERIC '0.0', 1) AS NUMERIC) * 100 AS INT64))] AS FLOAT64),
                CAST(APPROX_QUANTILES(`D`, 100)[OFFSET(CAST(1 * 100 AS INT64))] AS FLOAT64),
                CAST(APPROX_QUANTILES(`C`, 100)[OFFSET(CAST(CAST(ROUND(NUMERIC '0.5', 1) AS NUMERIC) * 100 AS INT64))] AS NUMERIC(18, 3))
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_2HZSF5P9_1
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_2HZSF5P9_3 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(5)]
        as NUMERIC(18, 3)) AS `CMED`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as FLOAT64) AS `DHI`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as FLOAT64) AS `DLO`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as INT64) AS `HI`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(1)]
            as INT64) AS `LO`,
        `K`
    FROM CTE_2HZSF5P9_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `LO`,
    `HI`,
    `DLO`,
    `DHI`,
    `CMED`
FROM CTE_2HZSF5P9_3
ORDER BY `K`
/* END_OF_QUERY reference: default */
