/* START_OF_QUERY reference: default */
WITH
CTE_2QSR5B5E_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `P`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, TRUE) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(1, CAST(NULL AS BOOLEAN)) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(2, CAST(NULL AS BOOLEAN)) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(3, FALSE) AS STRUCT<field_1 INT64, field_2 BOOLEAN>)] AS ARRAY<STRUCT<field_1 INT64, field_2 BOOLEAN>>)
            )
        )
    )
),
CTE_2QSR5B5E_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`P` AS BOOLEAN) AS `P`
    FROM CTE_2QSR5B5E_0
),
CTE_2QSR5B5E_2 AS (
    SELECT (NOT `P`) AS `UNNAMED_FEATURE_GFE5QY`,
        `K`,
        `P`
    FROM CTE_2QSR5B5E_1
),
CTE_2QSR5B5E_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(COUNT(CASE
                    WHEN (`P`) THEN 1
                END) AS INT64),
                CAST(COUNT(CASE
                    WHEN (`UNNAMED_FEATURE_GFE5QY`) AND (`P`) THEN 1
                END) AS INT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_2QSR5B5E_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_2QSR5B5E_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as INT64) AS `C`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as INT64) AS `F`,
        `K`
    FROM CTE_2QSR5B5E_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `C`,
    `F`
FROM CTE_2QSR5B5E_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
