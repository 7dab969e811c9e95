/* START_OF_QUERY reference: default */
WITH
CTE_54YUQH4Q_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(1, DOUBLE '3.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(1, CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(2, DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(2, DOUBLE 'nan') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, DOUBLE 'inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, DOUBLE '2.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(4, DOUBLE 'nan') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(5, DOUBLE '-inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(5, CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE))] AS ARRAY(ROW(field_1 BIGINT, field_2 DOUBLE)))
        ) AS t1("K", "X")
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
                CAST(STDDEV_POP("X") AS DOUBLE),
                CAST(STDDEV_SAMP("X") AS DOUBLE),
                CAST(VAR_POP("X") AS DOUBLE),
                CAST(VAR_SAMP("X") AS DOUBLE),
                CAST(VAR_POP("X") FILTER (WHERE "UNNAMED_FEATURE_8W668B") AS DOUBLE)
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
        "AGGREGATE_22PYMABR"[1]
        as DOUBLE) AS "SP",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as DOUBLE) AS "SS",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as DOUBLE) AS "VP",
        CAST(
            "AGGREGATE_22PYMABR"[5]
            as DOUBLE) AS "VPF",
        CAST(
            "AGGREGATE_22PYMABR"[4]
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
