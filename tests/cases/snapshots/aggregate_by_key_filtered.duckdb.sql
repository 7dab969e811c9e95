/* START_OF_QUERY reference: default */
WITH
CTE_JXK9P4Q1_0 AS (
    (
        SELECT t['field_1'] as "X",
            t['field_2'] as "Y"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 3), STRUCT_PACK("field_1" := 2, "field_2" := 5), STRUCT_PACK("field_1" := 3, "field_2" := 7), STRUCT_PACK("field_1" := 4, "field_2" := 100)] AS ROW("field_1" BIGINT, "field_2" BIGINT)[])
            ) as t
        )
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
            CAST(ARG_MIN_NULL("Y", "X") FILTER (WHERE "X" IS NOT NULL) AS BIGINT),
            CAST(ARG_MAX_NULL("Y", "X") FILTER (WHERE "X" IS NOT NULL) AS BIGINT),
            CAST(ARG_MIN_NULL("Y", "X") FILTER (WHERE "X" IS NOT NULL AND "UNNAMED_FEATURE_V15EG4") AS BIGINT),
            CAST(ARG_MAX_NULL("Y", "X") FILTER (WHERE "X" IS NOT NULL AND "UNNAMED_FEATURE_23WP9T") AS BIGINT),
            CAST(list_slice(list("Y" ORDER BY "X" ASC) FILTER (WHERE "X" IS NOT NULL AND "UNNAMED_FEATURE_EE3GQM"), 1, 2) AS BIGINT[])
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_JXK9P4Q1_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_JXK9P4Q1_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_2SXHSJ2A", 2)
        as BIGINT) AS "HIGH",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 4)
            as BIGINT) AS "HIGH_BELOW_FOUR",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 1)
            as BIGINT) AS "LOW",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 3)
            as BIGINT) AS "LOW_PAST_ONE",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 5)
            as BIGINT[]) AS "TWO_LOWEST_PAST_ONE"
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
