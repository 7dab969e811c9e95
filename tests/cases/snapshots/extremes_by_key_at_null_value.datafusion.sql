/* START_OF_QUERY reference: default */
WITH
CTE_KWNU2PKX_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 1, 'field_3', CAST(NULL AS BIGINT)), NAMED_STRUCT('field_1', 1, 'field_2', 2, 'field_3', 5), NAMED_STRUCT('field_1', 1, 'field_2', 3, 'field_3', CAST(NULL AS BIGINT)), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS BIGINT), 'field_3', 7), NAMED_STRUCT('field_1', 2, 'field_2', 4, 'field_3', 9)))) AS t1("K", "W", "V")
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
            struct(
                CAST(first_value("V" ORDER BY ("W") ASC) FILTER (WHERE "W" IS NOT NULL) AS BIGINT),
                CAST(first_value("V" ORDER BY ("W") DESC) FILTER (WHERE "W" IS NOT NULL) AS BIGINT),
                CAST(array_slice(array_agg("V" ORDER BY ("W") ASC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS ARRAY<BIGINT>),
                CAST(array_slice(array_agg("V" ORDER BY ("W") DESC) FILTER (WHERE "W" IS NOT NULL), 1, 2) AS ARRAY<BIGINT>),
                CAST(first_value("V" ORDER BY ("W") ASC) FILTER (WHERE "W" IS NOT NULL AND "UNNAMED_FEATURE_26HESG") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_KWNU2PKX_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_KWNU2PKX_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c1') AS "HI",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "HI_TWO",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "LO",
        get_field("AGGREGATE_22PYMABR", 'c4') AS "LO_PAST_ONE",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "LO_TWO",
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
