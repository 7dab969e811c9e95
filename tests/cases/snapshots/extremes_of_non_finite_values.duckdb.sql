/* START_OF_QUERY reference: default */
WITH
CTE_495RM2AC_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "X"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE 'inf'), STRUCT_PACK("field_1" := 1, "field_2" := DOUBLE 'inf'), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE '1.0'), STRUCT_PACK("field_1" := 2, "field_2" := DOUBLE 'nan'), STRUCT_PACK("field_1" := 3, "field_2" := DOUBLE '-inf'), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS DOUBLE)), STRUCT_PACK("field_1" := 4, "field_2" := DOUBLE '2.5'), STRUCT_PACK("field_1" := 4, "field_2" := DOUBLE '-1.0')] AS ROW("field_1" BIGINT, "field_2" DOUBLE)[])
            ) as t
        )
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
        struct_extract_at("AGGREGATE_22PYMABR", 1)
        as DOUBLE) AS "MN",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as DOUBLE) AS "MNF",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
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
