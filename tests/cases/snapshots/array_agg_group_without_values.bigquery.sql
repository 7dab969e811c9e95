/* START_OF_QUERY reference: default */
WITH
CTE_REKKMT66_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `V`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 5) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(1, 20) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(2, 3) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_REKKMT66_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`V` AS INT64) AS `V`
    FROM CTE_REKKMT66_0
),
CTE_REKKMT66_2 AS (
    SELECT (`V` > 4) AS `UNNAMED_FEATURE_2416PS`,
        (`V` > 4) AS `UNNAMED_FEATURE_6M7TR7`,
        `K`,
        `V`
    FROM CTE_REKKMT66_1
),
CTE_REKKMT66_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                COALESCE(
                    ARRAY_AGG(
                        IF(`UNNAMED_FEATURE_6M7TR7`, `V`, NULL) IGNORE NULLS
                        ORDER BY `V` DESC
                    ),
                    CAST([] AS ARRAY<INT64>)),
                COALESCE(ARRAY_SLICE(
                    ARRAY_AGG(
                        IF(`UNNAMED_FEATURE_2416PS`, `V`, NULL) IGNORE NULLS
                        ORDER BY `V` DESC
                    ), 0, 0),
                    CAST([] AS ARRAY<INT64>))
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_REKKMT66_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_REKKMT66_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as ARRAY<INT64>) AS `KEPT`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as ARRAY<INT64>) AS `TOP`,
        `K`
    FROM CTE_REKKMT66_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `KEPT`,
    `TOP`
FROM CTE_REKKMT66_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
