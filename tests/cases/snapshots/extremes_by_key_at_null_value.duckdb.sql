/* START_OF_QUERY reference: default */
WITH
CTE_KWNU2PKX_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "W",
            t['field_3'] as "V"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 1, "field_3" := CAST(NULL AS BIGINT)), STRUCT_PACK("field_1" := 1, "field_2" := 2, "field_3" := 5), STRUCT_PACK("field_1" := 1, "field_2" := 3, "field_3" := CAST(NULL AS BIGINT)), STRUCT_PACK("field_1" := 1, "field_2" := CAST(NULL AS BIGINT), "field_3" := 7), STRUCT_PACK("field_1" := 2, "field_2" := 4, "field_3" := 9)] AS ROW("field_1" BIGINT, "field_2" BIGINT, "field_3" BIGINT)[])
            ) as t
        )
    )
),
CTE_KWNU2PKX_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("V" AS BIGINT) AS "V",
        CAST("W" AS BIGINT) AS "W"
    FROM CTE_KWNU2PKX_0
),
CTE_KWNU2PKX_2 AS (
    SELECT ("W" > 1) AS "UNNAMED_FEATURE_26HESG",
        "K",
        "V",
        "W"
    FROM CTE_KWNU2PKX_1
),
CTE_KWNU2PKX_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(ARG_MIN_NULL("V", "W") FILTER (WHERE "W" IS NOT NULL) AS BIGINT),
                CAST(ARG_MAX_NULL("V", "W") FILTER (WHERE "W" IS NOT NULL) AS BIGINT),
                CAST(list_slice(list("V" ORDER BY "W" ASC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS BIGINT[]),
                CAST(list_slice(list("V" ORDER BY "W" DESC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS BIGINT[]),
                CAST(ARG_MIN_NULL("V", "W") FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_26HESG") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_KWNU2PKX_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_KWNU2PKX_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 2)
        as BIGINT) AS "HI",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 4)
            as BIGINT[]) AS "HI_TWO",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 1)
            as BIGINT) AS "LO",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 5)
            as BIGINT) AS "LO_PAST_ONE",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as BIGINT[]) AS "LO_TWO",
        "K"
    FROM CTE_KWNU2PKX_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "LO",
    "HI",
    "LO_TWO",
    "HI_TWO",
    "LO_PAST_ONE"
FROM CTE_KWNU2PKX_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
