/* START_OF_QUERY reference: default */
WITH
CTE_QJ3F9J4N_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, DOUBLE '2.0', DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(1, DOUBLE '4.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(1, DOUBLE '6.0', DOUBLE '3.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE '2.0', DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE 'nan', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(2, DOUBLE '6.0', DOUBLE '3.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(3, DOUBLE '2.0', DOUBLE 'inf') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(3, DOUBLE '4.0', DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(4, DOUBLE 'nan', DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)), CAST(ROW(4, DOUBLE '3.0', CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE))] AS ARRAY(ROW(field_1 BIGINT, field_2 DOUBLE, field_3 DOUBLE)))
        ) AS t1("K", "Y", "X")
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
            (
                CAST(CASE
                    WHEN COUNT(CASE
                        WHEN "Y" IS NOT NULL AND "X" IS NOT NULL THEN 1
                    END) >= 2 THEN CORR("Y", "X")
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
    SELECT CAST(
        "AGGREGATE_22PYMABR"[1]
        as DOUBLE) AS "C",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as DOUBLE) AS "IC",
        CAST(
            "AGGREGATE_22PYMABR"[4]
            as DOUBLE) AS "R2",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as DOUBLE) AS "SL",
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
