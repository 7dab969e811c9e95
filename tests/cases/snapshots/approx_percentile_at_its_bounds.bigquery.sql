/* START_OF_QUERY reference: default */
WITH
CTE_2GVXBWHA_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `X`,
            field_3 as `D`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 2, 1.5) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>), CAST(STRUCT(1, -3, -2.0) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>), CAST(STRUCT(1, CAST(NULL AS INT64), CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>), CAST(STRUCT(2, CAST(NULL AS INT64), CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>), CAST(STRUCT(2, 5, 4.0) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>), CAST(STRUCT(3, CAST(NULL AS INT64), CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64, field_3 FLOAT64>>)
            )
        )
    )
),
CTE_2GVXBWHA_1 AS (
    SELECT CAST(`D` AS FLOAT64) AS `D`,
        CAST(`K` AS INT64) AS `K`,
        CAST(`X` AS INT64) AS `X`
    FROM CTE_2GVXBWHA_0
),
CTE_2GVXBWHA_2 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(APPROX_QUANTILES(`X`, 100)[OFFSET(CAST(0 * 100 AS INT64))] AS INT64),
                CAST(APPROX_QUANTILES(`X`, 100)[OFFSET(CAST(1.0 * 100 AS INT64))] AS INT64),
                CAST(APPROX_QUANTILES(`D`, 100)[OFFSET(CAST(CAST(ROUND(NUMERIC '0.0', 1) AS NUMERIC) * 100 AS INT64))] AS FLOAT64),
                CAST(APPROX_QUANTILES(`D`, 100)[OFFSET(CAST(1 * 100 AS INT64))] AS FLOAT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_2GVXBWHA_1
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_2GVXBWHA_3 AS (
    SELECT CAST(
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
    FROM CTE_2GVXBWHA_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `LO`,
    `HI`,
    `DLO`,
    `DHI`
FROM CTE_2GVXBWHA_3
ORDER BY `K`
/* END_OF_QUERY reference: default */
