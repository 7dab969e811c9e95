/* START_OF_QUERY reference: default */
WITH
CTE_FJ352EPW_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '1.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS DOUBLE), 'field_3', DOUBLE '3.0'), NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '4.0', 'field_3', CAST(NULL AS DOUBLE)), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '2.0', 'field_3', DOUBLE '1.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '4.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '6.0', 'field_3', DOUBLE '3.0'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '1.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '5.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '7.0', 'field_3', CAST(NULL AS DOUBLE))))) AS t1("K", "Y", "X")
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
            struct(
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN CASE
                            WHEN NOT ((CAST("Y" AS DOUBLE) - CAST("Y" AS DOUBLE) = 0) AND (CAST("X" AS DOUBLE) - CAST("X" AS DOUBLE) = 0)) THEN 1
                        END
                    END) > 0 AND COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CAST('NaN' AS DOUBLE)
                    ELSE CASE
                        WHEN COUNT(CASE
                            WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                        END) >= 2 THEN CORR("Y", "X")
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
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN REGR_SLOPE("Y", "X")
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN REGR_INTERCEPT("Y", "X")
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN REGR_R2("Y", "X")
                END AS DOUBLE),
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL AND "UNNAMED_FEATURE_9SR749" THEN 1
                    END) >= 2 THEN COVAR_POP(CASE
                        WHEN "UNNAMED_FEATURE_9SR749" THEN "Y"
                    END, CASE
                        WHEN "UNNAMED_FEATURE_9SR749" THEN "X"
                    END)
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
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "C",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "CP",
        get_field("AGGREGATE_22PYMABR", 'c6') AS "CPF",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "CS",
        get_field("AGGREGATE_22PYMABR", 'c4') AS "IC",
        get_field("AGGREGATE_22PYMABR", 'c5') AS "R2",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "SL",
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
