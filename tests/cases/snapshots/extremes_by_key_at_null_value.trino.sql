/* START_OF_QUERY reference: default */
WITH
CTE_KWNU2PKX_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 1, CAST(NULL AS BIGINT)) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)), CAST(ROW(1, 2, 5) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)), CAST(ROW(1, 3, CAST(NULL AS BIGINT)) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)), CAST(ROW(1, CAST(NULL AS BIGINT), 7) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)), CAST(ROW(2, 4, 9) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)))
        ) AS t1("K", "W", "V")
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
                CAST(MIN_BY("V", "W") AS BIGINT),
                CAST(MAX_BY("V", "W") AS BIGINT),
                CAST(MIN_BY("V", "W", 2) AS ARRAY(BIGINT)),
                CAST(MAX_BY("V", "W", 2) AS ARRAY(BIGINT)),
                CAST(MIN_BY("V", "W") FILTER (WHERE "UNNAMED_FEATURE_26HESG") AS BIGINT)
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
        "AGGREGATE_22PYMABR"[2]
        as BIGINT) AS "HI",
        CAST(
            "AGGREGATE_22PYMABR"[4]
            as ARRAY(BIGINT)) AS "HI_TWO",
        CAST(
            "AGGREGATE_22PYMABR"[1]
            as BIGINT) AS "LO",
        CAST(
            "AGGREGATE_22PYMABR"[5]
            as BIGINT) AS "LO_PAST_ONE",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as ARRAY(BIGINT)) AS "LO_TWO",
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
