/* START_OF_QUERY reference: default */
WITH
CTE_7PE7JWPN_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', TRUE), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS BOOLEAN)), NAMED_STRUCT('field_1', 2, 'field_2', CAST(NULL AS BOOLEAN)), NAMED_STRUCT('field_1', 3, 'field_2', FALSE)))) AS t1("K", "P")
    )
),
CTE_7PE7JWPN_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("P" AS BOOLEAN) AS "P"
    FROM CTE_7PE7JWPN_0
),
CTE_7PE7JWPN_2 AS (
    SELECT ("K" > 5) AS "UNNAMED_FEATURE_R3C42K",
        ("K" > 5) AS "UNNAMED_FEATURE_U4TTJS",
        "K",
        "P"
    FROM CTE_7PE7JWPN_1
),
CTE_7PE7JWPN_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(COALESCE(BOOL_AND("P"), TRUE) AS BOOLEAN),
                CAST(COALESCE(BOOL_OR("P"), FALSE) AS BOOLEAN),
                CAST(COALESCE(BOOL_AND(CASE
                    WHEN "UNNAMED_FEATURE_U4TTJS" THEN "P"
                END), TRUE) AS BOOLEAN),
                CAST(COALESCE(BOOL_OR(CASE
                    WHEN "UNNAMED_FEATURE_R3C42K" THEN "P"
                END), FALSE) AS BOOLEAN)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_7PE7JWPN_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_7PE7JWPN_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "EVERY",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "EVERY_KEPT",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "SOME",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "SOME_KEPT",
        "K"
    FROM CTE_7PE7JWPN_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "EVERY",
    "SOME",
    "EVERY_KEPT",
    "SOME_KEPT"
FROM CTE_7PE7JWPN_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
