/* START_OF_QUERY reference: default */
WITH
CTE_FJ352EPW_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "Y",
            t['field_3'] as "X"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE '1.0', "field_3" := DOUBLE '2.0'), STRUCT_PACK("field_1" := 1, "field_2" := CAST(NULL AS DOUBLE), "field_3" := DOUBLE '3.0'), STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE '4.0', "field_3" := CAST(NULL AS DOUBLE)), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE '2.0', "field_3" := DOUBLE '1.0'), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE '4.0', "field_3" := DOUBLE '2.0'), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE '6.0', "field_3" := DOUBLE '3.0'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '1.0', "field_3" := DOUBLE '2.0'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '5.0', "field_3" := DOUBLE '2.0'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '7.0', "field_3" := CAST(NULL AS DOUBLE))] AS ROW("field_1" BIGINT, "field_2" DOUBLE, "field_3" DOUBLE)[])
            ) as t
        )
    )
),
CTE_FJ352EPW_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("X" AS DOUBLE) AS "X",
        CAST("Y" AS DOUBLE) AS "Y"
    FROM CTE_FJ352EPW_0
),
CTE_FJ352EPW_2 AS (
    SELECT (CASE
        WHEN abs("X") < 1e22 AND abs(DOUBLE '3.0') < 1e22 THEN (CAST(CASE
            WHEN abs("X") < 1e22 THEN "X"
        END AS DECIMAL(38, 0)) < CAST(CASE
            WHEN abs(DOUBLE '3.0') < 1e22 THEN DOUBLE '3.0'
        END AS DECIMAL(38, 0)))
        ELSE ("X" < DOUBLE '3.0')
    END) AS "UNNAMED_FEATURE_9SR749",
        "K",
        "X",
        "Y"
    FROM CTE_FJ352EPW_1
),
CTE_FJ352EPW_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN CASE
                            WHEN NOT (isfinite("Y") AND isfinite("X")) THEN 1
                        END
                    END) > 0 AND COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE CASE
                        WHEN COUNT(CASE
                            WHEN (CASE
                                WHEN isfinite("Y") THEN "Y"
                            END) IS NOT NULL AND (CASE
                                WHEN isfinite("X") THEN "X"
                            END) IS NOT NULL THEN 1
                        END) >= 2 THEN CASE
                            WHEN VAR_POP(CASE
                                WHEN (CASE
                                    WHEN isfinite("Y") THEN "Y"
                                END) IS NOT NULL AND (CASE
                                    WHEN isfinite("X") THEN "X"
                                END) IS NOT NULL THEN (CASE
                                    WHEN isfinite("X") THEN "X"
                                END)
                            END) > 0 AND VAR_POP(CASE
                                WHEN (CASE
                                    WHEN isfinite("Y") THEN "Y"
                                END) IS NOT NULL AND (CASE
                                    WHEN isfinite("X") THEN "X"
                                END) IS NOT NULL THEN (CASE
                                    WHEN isfinite("Y") THEN "Y"
                                END)
                            END) > 0 THEN CORR((CASE
                                WHEN isfinite("Y") THEN "Y"
                            END), (CASE
                                WHEN isfinite("X") THEN "X"
                            END))
                        END
                    END
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN COVAR_POP("Y", "X")
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN COVAR_SAMP("Y", "X")
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN CASE
                            WHEN NOT (isfinite("Y") AND isfinite("X")) THEN 1
                        END
                    END) > 0 AND COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE CASE
                        WHEN COUNT(CASE
                            WHEN (CASE
                                WHEN isfinite("Y") THEN "Y"
                            END) IS NOT NULL AND (CASE
                                WHEN isfinite("X") THEN "X"
                            END) IS NOT NULL THEN 1
                        END) >= 2 THEN CASE
                            WHEN VAR_POP(CASE
                                WHEN (CASE
                                    WHEN isfinite("Y") THEN "Y"
                                END) IS NOT NULL AND (CASE
                                    WHEN isfinite("X") THEN "X"
                                END) IS NOT NULL THEN (CASE
                                    WHEN isfinite("X") THEN "X"
                                END)
                            END) > 0 THEN REGR_SLOPE((CASE
                                WHEN isfinite("Y") THEN "Y"
                            END), (CASE
                                WHEN isfinite("X") THEN "X"
                            END))
                        END
                    END
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN CASE
                            WHEN NOT (isfinite("Y") AND isfinite("X")) THEN 1
                        END
                    END) > 0 AND COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE CASE
                        WHEN COUNT(CASE
                            WHEN (CASE
                                WHEN isfinite("Y") THEN "Y"
                            END) IS NOT NULL AND (CASE
                                WHEN isfinite("X") THEN "X"
                            END) IS NOT NULL THEN 1
                        END) >= 2 THEN REGR_INTERCEPT((CASE
                            WHEN isfinite("Y") THEN "Y"
                        END), (CASE
                            WHEN isfinite("X") THEN "X"
                        END))
                    END
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN CASE
                            WHEN NOT (isfinite("Y") AND isfinite("X")) THEN 1
                        END
                    END) > 0 AND COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE CASE
                        WHEN COUNT(CASE
                            WHEN (CASE
                                WHEN isfinite("Y") THEN "Y"
                            END) IS NOT NULL AND (CASE
                                WHEN isfinite("X") THEN "X"
                            END) IS NOT NULL THEN 1
                        END) >= 2 THEN REGR_R2((CASE
                            WHEN isfinite("Y") THEN "Y"
                        END), (CASE
                            WHEN isfinite("X") THEN "X"
                        END))
                    END
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL AND "UNNAMED_FEATURE_9SR749" THEN 1
                    END) >= 2 THEN COVAR_POP("Y", "X") FILTER (WHERE "UNNAMED_FEATURE_9SR749")
                END AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_FJ352EPW_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_FJ352EPW_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 1)
        as DOUBLE) AS "C",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
            as DOUBLE) AS "CP",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 7)
            as DOUBLE) AS "CPF",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as DOUBLE) AS "CS",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 5)
            as DOUBLE) AS "IC",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 6)
            as DOUBLE) AS "R2",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 4)
            as DOUBLE) AS "SL",
        "K"
    FROM CTE_FJ352EPW_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "C",
    "CP",
    "CS",
    "SL",
    "IC",
    "R2",
    "CPF"
FROM CTE_FJ352EPW_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
