/* START_OF_QUERY reference: default */
WITH
CTE_REKKMT66_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 5), NAMED_STRUCT('field_1', 1, 'field_2', 20), NAMED_STRUCT('field_1', 2, 'field_2', 3)))) AS t1("K", "V")
    )
),
CTE_REKKMT66_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("V" AS BIGINT) AS "V"
    FROM CTE_REKKMT66_0
),
CTE_REKKMT66_2 AS (
    SELECT ("V" > 4) AS "UNNAMED_FEATURE_2416PS",
        ("V" > 4) AS "UNNAMED_FEATURE_6M7TR7",
        "K",
        "V"
    FROM CTE_REKKMT66_1
),
CTE_REKKMT66_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                COALESCE(
                    ARRAY_AGG(
                        "V"
                        ORDER BY ("V") DESC
                    )
                    FILTER (WHERE "UNNAMED_FEATURE_6M7TR7"),
                    CAST(make_array() AS ARRAY<BIGINT>)),
                COALESCE(ARRAY_SLICE(
                    ARRAY_AGG(
                        "V"
                        ORDER BY ("V") DESC
                    )
                    FILTER (WHERE "UNNAMED_FEATURE_2416PS"), 1, 1),
                    CAST(make_array() AS ARRAY<BIGINT>))
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_REKKMT66_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_REKKMT66_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "KEPT",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "TOP",
        "K"
    FROM CTE_REKKMT66_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "KEPT",
    "TOP"
FROM CTE_REKKMT66_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
