/* START_OF_QUERY reference: default */
WITH
CTE_2QSR5B5E_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "P"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := TRUE), STRUCT_PACK("field_1" := 1, "field_2" := CAST(NULL AS BOOLEAN)), STRUCT_PACK("field_1" := 2, "field_2" := CAST(NULL AS BOOLEAN)), STRUCT_PACK("field_1" := 3, "field_2" := FALSE)] AS ROW("field_1" BIGINT, "field_2" BOOLEAN)[])
            ) as t
        )
    )
),
CTE_2QSR5B5E_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("P" AS BOOLEAN) AS "P"
    FROM CTE_2QSR5B5E_0
),
CTE_2QSR5B5E_2 AS (
    SELECT (NOT "P") AS "UNNAMED_FEATURE_GFE5QY",
        "K",
        "P"
    FROM CTE_2QSR5B5E_1
),
CTE_2QSR5B5E_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(COUNT(CASE
                    WHEN ("P") THEN 1
                END) AS BIGINT),
                CAST(COUNT(CASE
                    WHEN ("UNNAMED_FEATURE_GFE5QY") AND ("P") THEN 1
                END) AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2QSR5B5E_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2QSR5B5E_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 1)
        as BIGINT) AS "C",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
            as BIGINT) AS "F",
        "K"
    FROM CTE_2QSR5B5E_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "C",
    "F"
FROM CTE_2QSR5B5E_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
