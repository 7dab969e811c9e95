/* START_OF_QUERY reference: default */
WITH
CTE_2QSR5B5E_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', TRUE), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS BOOLEAN)), NAMED_STRUCT('field_1', 2, 'field_2', CAST(NULL AS BOOLEAN)), NAMED_STRUCT('field_1', 3, 'field_2', FALSE)))) AS t1("K", "P")
    )
),
CTE_2QSR5B5E_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("P" AS BOOLEAN) AS "P"
    FROM CTE_2QSR5B5E_0
),
CTE_2QSR5B5E_2 AS (
    SELECT (NOT "P") AS "UNNAMED_FEATURE_GFE5QY",
        "K",
        "P"
    FROM CTE_2QSR5B5E_1
),
CTE_2QSR5B5E_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(COUNT(CASE
                    WHEN ("P") THEN 1
                END) AS BIGINT),
                CAST(COUNT(CASE
                    WHEN ("UNNAMED_FEATURE_GFE5QY") AND ("P") THEN 1
                END) AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2QSR5B5E_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2QSR5B5E_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "C",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "F",
        "K"
    FROM CTE_2QSR5B5E_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "C",
    "F"
FROM CTE_2QSR5B5E_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
