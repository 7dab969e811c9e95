/* START_OF_QUERY reference: default */
WITH
CTE_54YUQH4Q_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "X"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE '1.0'), STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE '3.0'), STRUCT_PACK("field_1" := 1, "field_2" := CAST(NULL AS DOUBLE)), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE '1.0'), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE 'nan'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE 'inf'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '1.0'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '2.0'), STRUCT_PACK("field_1" := 4, "field_2" := DOUBLE 'nan'), STRUCT_PACK("field_1" := 5, "field_2" := DOUBLE '-inf'), STRUCT_PACK("field_1" := 5, "field_2" := CAST(NULL AS DOUBLE))] AS ROW("field_1" BIGINT, "field_2" DOUBLE)[])
            ) as t
        )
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
            (
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN NOT isfinite("X") THEN 1
                    END) > 0 THEN CAST('NaN' AS DOUBLE)
                    ELSE STDDEV_POP((CASE
                        WHEN isfinite("X") THEN "X"
                    END))
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN NOT isfinite("X") THEN 1
                    END) > 0 AND COUNT("X") >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE STDDEV_SAMP((CASE
                        WHEN isfinite("X") THEN "X"
                    END))
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN NOT isfinite("X") THEN 1
                    END) > 0 THEN CAST('NaN' AS DOUBLE)
                    ELSE VAR_POP((CASE
                        WHEN isfinite("X") THEN "X"
                    END))
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN NOT isfinite("X") THEN 1
                    END) > 0 AND COUNT("X") >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE VAR_SAMP((CASE
                        WHEN isfinite("X") THEN "X"
                    END))
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN NOT isfinite("X") THEN 1
                    END) FILTER (WHERE "UNNAMED_FEATURE_8W668B") > 0 THEN CAST('NaN' AS DOUBLE)
                    ELSE VAR_POP((CASE
                        WHEN isfinite("X") THEN "X"
                    END)) FILTER (WHERE "UNNAMED_FEATURE_8W668B")
                END AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_54YUQH4Q_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_54YUQH4Q_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 1)
        as DOUBLE) AS "SP",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
            as DOUBLE) AS "SS",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as DOUBLE) AS "VP",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 5)
            as DOUBLE) AS "VPF",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 4)
            as DOUBLE) AS "VS",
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
