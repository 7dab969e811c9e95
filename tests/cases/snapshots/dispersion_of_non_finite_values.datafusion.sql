/* START_OF_QUERY reference: default */
WITH
CTE_54YUQH4Q_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '1.0'), NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '3.0'), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS DOUBLE)), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '1.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE 'nan'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE 'inf'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '1.0'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '2.0'), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE 'nan'), NAMED_STRUCT('field_1', 5, 'field_2', DOUBLE '-inf'), NAMED_STRUCT('field_1', 5, 'field_2', CAST(NULL AS DOUBLE))))) AS t1("K", "X")
    )
),
CTE_54YUQH4Q_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("X" AS DOUBLE) AS "X"
    FROM CTE_54YUQH4Q_0
),
CTE_54YUQH4Q_2 AS (
    SELECT ("K" != 2) AS "UNNAMED_FEATURE_8W668B",
        "K",
        "X"
    FROM CTE_54YUQH4Q_1
),
CTE_54YUQH4Q_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(STDDEV_POP("X") AS DOUBLE),
                CAST(STDDEV_SAMP("X") AS DOUBLE),
                CAST(VAR_POP("X") AS DOUBLE),
                CAST(VAR_SAMP("X") AS DOUBLE),
                CAST(VAR_POP(CASE
                    WHEN "UNNAMED_FEATURE_8W668B" THEN "X"
                END) AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_54YUQH4Q_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_54YUQH4Q_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "SP",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "SS",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "VP",
        get_field("AGGREGATE_22PYMABR", 'c4') AS "VPF",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "VS",
        "K"
    FROM CTE_54YUQH4Q_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "SP",
    "SS",
    "VP",
    "VS",
    "VPF"
FROM CTE_54YUQH4Q_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
