/* START_OF_QUERY reference: default */
WITH
CTE_JXK9P4Q1_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 3) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(2, 5) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(3, 7) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(4, 100) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
        ) AS t1("X", "Y")
    )
),
CTE_JXK9P4Q1_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X",
        CAST("Y" AS BIGINT) AS "Y"
    FROM CTE_JXK9P4Q1_0
),
CTE_JXK9P4Q1_2 AS (
    SELECT ("X" < 4) AS "UNNAMED_FEATURE_23WP9T",
        ("X" > 1) AS "UNNAMED_FEATURE_EE3GQM",
        ("X" > 1) AS "UNNAMED_FEATURE_V15EG4",
        "X",
        "Y"
    FROM CTE_JXK9P4Q1_1
),
CTE_JXK9P4Q1_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MIN_BY("Y", "X") AS BIGINT),
            CAST(MAX_BY("Y", "X") AS BIGINT),
            CAST(MIN_BY("Y", "X") FILTER (WHERE "UNNAMED_FEATURE_V15EG4") AS BIGINT),
            CAST(MAX_BY("Y", "X") FILTER (WHERE "UNNAMED_FEATURE_23WP9T") AS BIGINT),
            CAST(MIN_BY("Y", "X", 2) FILTER (WHERE "UNNAMED_FEATURE_EE3GQM") AS ARRAY(BIGINT))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_JXK9P4Q1_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_JXK9P4Q1_4 AS (
    SELECT CAST(
        "AGGREGATE_2SXHSJ2A"[2]
        as BIGINT) AS "HIGH",
        CAST(
            "AGGREGATE_2SXHSJ2A"[4]
            as BIGINT) AS "HIGH_BELOW_FOUR",
        CAST(
            "AGGREGATE_2SXHSJ2A"[1]
            as BIGINT) AS "LOW",
        CAST(
            "AGGREGATE_2SXHSJ2A"[3]
            as BIGINT) AS "LOW_PAST_ONE",
        CAST(
            "AGGREGATE_2SXHSJ2A"[5]
            as ARRAY(BIGINT)) AS "TWO_LOWEST_PAST_ONE"
    FROM CTE_JXK9P4Q1_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "LOW",
    "HIGH",
    "LOW_PAST_ONE",
    "HIGH_BELOW_FOUR",
    "TWO_LOWEST_PAST_ONE"
FROM CTE_JXK9P4Q1_4
/* END_OF_QUERY reference: default */
