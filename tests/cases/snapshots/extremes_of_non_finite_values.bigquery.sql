/* START_OF_QUERY reference: default */
WITH
CTE_495RM2AC_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `X`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, CAST('inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(1, CAST('inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(2, 1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(2, CAST('nan' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, CAST('-inf' AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(3, CAST(NULL AS FLOAT64)) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(4, 2.5) AS STRUCT<field_1 INT64, field_2 FLOAT64>), CAST(STRUCT(4, -1.0) AS STRUCT<field_1 INT64, field_2 FLOAT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 FLOAT64>>)
            )
        )
    )
),
CTE_495RM2AC_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`X` AS FLOAT64) AS `X`
    FROM CTE_495RM2AC_0
),
CTE_495RM2AC_2 AS (
    SELECT (`K` != 1) AS `UNNAMED_FEATURE_KKEZDJ`,
        `K`,
        `X`
    FROM CTE_495RM2AC_1
),
CTE_495RM2AC_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(MIN(`X`) AS FLOAT64),
                CAST(MAX(`X`) AS FLOAT64),
                CAST(MIN(CASE
                    WHEN `UNNAMED_FEATURE_KKEZDJ` THEN `X`
                END) AS FLOAT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_495RM2AC_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_495RM2AC_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as FLOAT64) AS `MN`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as FLOAT64) AS `MNF`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as FLOAT64) AS `MX`,
        `K`
    FROM CTE_495RM2AC_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `MN`,
    `MX`,
    `MNF`
FROM CTE_495RM2AC_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
