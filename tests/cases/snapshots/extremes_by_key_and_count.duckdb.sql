/* START_OF_QUERY reference: default */
WITH
CTE_JKPZTE6P_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "V",
            t['field_3'] as "W"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 5, "field_3" := 2), STRUCT_PACK("field_1" := 1, "field_2" := 20, "field_3" := 1), STRUCT_PACK("field_1" := 1, "field_2" := 7, "field_3" := 3), STRUCT_PACK("field_1" := 2, "field_2" := 3, "field_3" := 9), STRUCT_PACK("field_1" := 3, "field_2" := 4, "field_3" := CAST(NULL AS BIGINT))] AS ROW("field_1" BIGINT, "field_2" BIGINT, "field_3" BIGINT)[])
            ) as t
        )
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
            (
                CAST(list_slice(list("V" ORDER BY "W" DESC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS BIGINT[]),
                CAST(list_slice(list("V" ORDER BY "W" ASC) FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_6M7TR7"), 1, 2) AS BIGINT[]),
                CAST(MIN("V", 2) FILTER (WHERE "UNNAMED_FEATURE_2JG4ZU") AS BIGINT[]),
                CAST(ARG_MAX_NULL("V", "W") FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_9XWRSF") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_JKPZTE6P_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_JKPZTE6P_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 2)
        as BIGINT[]) AS "LOW_BY_W_FILTERED",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as BIGINT[]) AS "LOW_TWO",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 1)
            as BIGINT[]) AS "TOP_BY_W",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 4)
            as BIGINT) AS "TOP_BY_W_FILTERED",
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
