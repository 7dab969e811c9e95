/* START_OF_QUERY reference: default */
WITH
CTE_QJ3F9J4N_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '2.0', 'field_3', DOUBLE '1.0'), NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '4.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE '6.0', 'field_3', DOUBLE '3.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '2.0', 'field_3', DOUBLE '1.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE 'nan', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '6.0', 'field_3', DOUBLE '3.0'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '2.0', 'field_3', DOUBLE 'inf'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '4.0', 'field_3', DOUBLE '2.0'), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE 'nan', 'field_3', DOUBLE '1.0'), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE '3.0', 'field_3', CAST(NULL AS DOUBLE))))) AS t1("K", "Y", "X")
    )
),
CTE_QJ3F9J4N_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("X" AS DOUBLE) AS "X",
        CAST("Y" AS DOUBLE) AS "Y"
    FROM CTE_QJ3F9J4N_0
),
CTE_QJ3F9J4N_2 AS (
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
                END AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_QJ3F9J4N_1
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_QJ3F9J4N_3 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "C",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "IC",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "R2",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "SL",
        "K"
    FROM CTE_QJ3F9J4N_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "K",
    "C",
    "SL",
    "IC",
    "R2"
FROM CTE_QJ3F9J4N_3
ORDER BY "K"
/* END_OF_QUERY reference: default */
