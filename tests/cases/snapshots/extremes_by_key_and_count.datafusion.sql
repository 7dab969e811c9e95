/* START_OF_QUERY reference: default */
WITH
CTE_JKPZTE6P_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 5, 'field_3', 2), NAMED_STRUCT('field_1', 1, 'field_2', 20, 'field_3', 1), NAMED_STRUCT('field_1', 1, 'field_2', 7, 'field_3', 3), NAMED_STRUCT('field_1', 2, 'field_2', 3, 'field_3', 9), NAMED_STRUCT('field_1', 3, 'field_2', 4, 'field_3', CAST(NULL AS BIGINT))))) AS t1("K", "V", "W")
    )
),
CTE_JKPZTE6P_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("V" AS BIGINT) AS "V",
        CAST("W" AS BIGINT) AS "W"
    FROM CTE_JKPZTE6P_0
),
CTE_JKPZTE6P_2 AS (
    SELECT ("W" > 1) AS "UNNAMED_FEATURE_2JG4ZU",
        ("V" > 4) AS "UNNAMED_FEATURE_6M7TR7",
        ("V" < 20) AS "UNNAMED_FEATURE_9XWRSF",
        "K",
        "V",
        "W"
    FROM CTE_JKPZTE6P_1
),
CTE_JKPZTE6P_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(array_slice(array_agg("V" ORDER BY ("W") DESC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS ARRAY<BIGINT>),
                CAST(array_slice(array_agg("V" ORDER BY ("W") ASC) FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_6M7TR7"), 1, 2) AS ARRAY<BIGINT>),
                CAST(array_slice(array_agg("V" ORDER BY ("V") ASC) FILTER (WHERE "V" IS NOT NULL AND "UNNAMED_FEATURE_2JG4ZU"), 1, 2) AS ARRAY<BIGINT>),
                CAST(first_value("V" ORDER BY ("W") DESC) FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_9XWRSF") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_JKPZTE6P_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_JKPZTE6P_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c1') AS "LOW_BY_W_FILTERED",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "LOW_TWO",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "TOP_BY_W",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "TOP_BY_W_FILTERED",
        "K"
    FROM CTE_JKPZTE6P_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "TOP_BY_W",
    "LOW_BY_W_FILTERED",
    "LOW_TWO",
    "TOP_BY_W_FILTERED"
FROM CTE_JKPZTE6P_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
