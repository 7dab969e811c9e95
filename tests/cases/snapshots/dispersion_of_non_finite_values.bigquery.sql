/* START_OF_QUERY reference: default */
WITH
CTE_54YUQH4Q_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `X`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(1, 3.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(1, CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(2, 1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(2, CAST('nan' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, CAST('inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, 1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, 2.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(4, CAST('nan' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(5, CAST('-inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(5, CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 FLOAT64>>)
            )
        )
    )
),
CTE_54YUQH4Q_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`X` AS FLOAT64) AS `X`
    FROM CTE_54YUQH4Q_0
),
CTE_54YUQH4Q_2 AS (
    SELECT (`K` != 2) AS `UNNAMED_FEATURE_8W668B`,
        `K`,
        `X`
    FROM CTE_54YUQH4Q_1
),
CTE_54YUQH4Q_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(STDDEV_POP(`X`) AS FLOAT64),
                CAST(STDDEV_SAMP(`X`) AS FLOAT64),
                CAST(VAR_POP(`X`) AS FLOAT64),
                CAST(VAR_SAMP(`X`) AS FLOAT64),
                CAST(VAR_POP(CASE
                    WHEN `UNNAMED_FEATURE_8W668B` THEN `X`
                END) AS FLOAT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_54YUQH4Q_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_54YUQH4Q_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as FLOAT64) AS `SP`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as FLOAT64) AS `SS`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as FLOAT64) AS `VP`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(5)]
            as FLOAT64) AS `VPF`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as FLOAT64) AS `VS`,
        `K`
    FROM CTE_54YUQH4Q_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `SP`,
    `SS`,
    `VP`,
    `VS`,
    `VPF`
FROM CTE_54YUQH4Q_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
