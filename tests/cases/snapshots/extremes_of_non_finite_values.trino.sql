/* START_OF_QUERY reference: default */
WITH
CTE_495RM2AC_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, DOUBLE 'inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(1, DOUBLE 'inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(2, DOUBLE '1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(2, DOUBLE 'nan') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, DOUBLE '-inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, CAST(NULL AS DOUBLE)) AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(4, DOUBLE '2.5') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(4, DOUBLE '-1.0') AS ROW(field_1 BIGINT, field_2 DOUBLE))] AS ARRAY(ROW(field_1 BIGINT, field_2 DOUBLE)))
        ) AS t1("K", "X")
    )
),
CTE_495RM2AC_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("X" AS DOUBLE) AS "X"
    FROM CTE_495RM2AC_0
),
CTE_495RM2AC_2 AS (
    SELECT ("K" != 1) AS "UNNAMED_FEATURE_KKEZDJ",
        "K",
        "X"
    FROM CTE_495RM2AC_1
),
CTE_495RM2AC_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(MIN("X") AS DOUBLE),
                CAST(MAX("X") AS DOUBLE),
                CAST(MIN("X") FILTER (WHERE "UNNAMED_FEATURE_KKEZDJ") AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_495RM2AC_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_495RM2AC_4 AS (
    SELECT CAST(
        "AGGREGATE_22PYMABR"[1]
        as DOUBLE) AS "MN",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as DOUBLE) AS "MNF",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as DOUBLE) AS "MX",
        "K"
    FROM CTE_495RM2AC_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "MN",
    "MX",
    "MNF"
FROM CTE_495RM2AC_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
