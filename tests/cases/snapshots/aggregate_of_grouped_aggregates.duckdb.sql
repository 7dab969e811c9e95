/* START_OF_QUERY reference: default */
WITH
CTE_2WDYJNJQ_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS BIGINT[])
        ) AS "X"
    )
),
CTE_2WDYJNJQ_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_2WDYJNJQ_0
),
CTE_2WDYJNJQ_2 AS (
    SELECT MOD("X", 2) AS "UNNAMED_FEATURE_BA3SGY",
        "X"
    FROM CTE_2WDYJNJQ_1
),
CTE_2WDYJNJQ_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "UNNAMED_FEATURE_BA3SGY",
            (
                CAST(SUM("X") AS BIGINT),
                CAST(SUM("X") AS BIGINT)
            ) AS "AGGREGATE_UGX83E4H"
        FROM CTE_2WDYJNJQ_2
        GROUP BY "UNNAMED_FEATURE_BA3SGY"
    )
    SELECT "UNNAMED_FEATURE_BA3SGY",
        "AGGREGATE_UGX83E4H"
    FROM AGGREGATION
),
CTE_2WDYJNJQ_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_UGX83E4H", 2)
        as BIGINT) AS "UNNAMED_FEATURE_29YVH5",
        CAST(
            struct_extract_at("AGGREGATE_UGX83E4H", 1)
            as BIGINT) AS "UNNAMED_FEATURE_2UCXXZ"
    FROM CTE_2WDYJNJQ_3
),
CTE_2WDYJNJQ_5 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MAX("UNNAMED_FEATURE_2UCXXZ") AS BIGINT),
            CAST(MIN("UNNAMED_FEATURE_29YVH5") AS BIGINT)
        ) AS "AGGREGATE_7T91P3WA"
        FROM CTE_2WDYJNJQ_4
    )
    SELECT "AGGREGATE_7T91P3WA"
    FROM AGGREGATION
),
CTE_2WDYJNJQ_6 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_7T91P3WA", 2)
        as BIGINT) AS "LOW",
        CAST(
            struct_extract_at("AGGREGATE_7T91P3WA", 1)
            as BIGINT) AS "TOP"
    FROM CTE_2WDYJNJQ_5
)
/*
reference = default [final layer=7]
CteTypeEnum.FINAL
*/
SELECT "TOP",
    "LOW"
FROM CTE_2WDYJNJQ_6
/* END_OF_QUERY reference: default */
