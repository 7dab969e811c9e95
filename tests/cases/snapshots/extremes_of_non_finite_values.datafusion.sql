/* START_OF_QUERY reference: default */
WITH
CTE_495RM2AC_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE 'inf'), NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE 'inf'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '1.0'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE 'nan'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE '-inf'), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS DOUBLE)), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE '2.5'), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE '-1.0')))) AS t1("K", "X")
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
            struct(
                CAST(first_value("X" ORDER BY ("X") ASC) FILTER (WHERE "X" IS NOT NULL) AS DOUBLE),
                CAST(first_value("X" ORDER BY ("X") DESC) FILTER (WHERE "X" IS NOT NULL) AS DOUBLE),
                CAST(first_value("X" ORDER BY ("X") ASC) FILTER (WHERE "X" IS NOT NULL AND "UNNAMED_FEATURE_KKEZDJ") AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_495RM2AC_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_495RM2AC_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c0') AS "MN",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "MNF",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "MX",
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
