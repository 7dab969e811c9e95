/* START_OF_QUERY reference: default */
WITH
CTE_FJ352EPW_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, DOUBLE '1.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(1, CAST(NULL AS DOUBLE), DOUBLE '3.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(1, DOUBLE '4.0', CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE '2.0', DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE '4.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE '6.0', DOUBLE '3.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(3, DOUBLE '1.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(3, DOUBLE '5.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(3, DOUBLE '7.0', CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE))] AS ARRAY(ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)))
        ) AS t1("K", "Y", "X")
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
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CORR("Y", "X")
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
        "AGGREGATE_22PYMABR"[1]
        as DOUBLE) AS "C",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as DOUBLE) AS "CP",
        CAST(
            "AGGREGATE_22PYMABR"[7]
            as DOUBLE) AS "CPF",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as DOUBLE) AS "CS",
        CAST(
            "AGGREGATE_22PYMABR"[5]
            as DOUBLE) AS "IC",
        CAST(
            "AGGREGATE_22PYMABR"[6]
            as DOUBLE) AS "R2",
        CAST(
            "AGGREGATE_22PYMABR"[4]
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
