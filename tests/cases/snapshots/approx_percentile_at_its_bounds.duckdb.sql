/* START_OF_QUERY reference: default */
WITH
CTE_2HZSF5P9_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "X",
            t['field_3'] as "D",
            t['field_4'] as "C"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 2, "field_3" := DOUBLE '1.5', "field_4" := CAST(ROUND(1.125, 3) AS DECIMAL(18, 3))), STRUCT_PACK("field_1" := 1, "field_2" := -3, "field_3" := DOUBLE '-2.0', "field_4" := CAST(ROUND(-0.005, 3) AS DECIMAL(18, 3))), STRUCT_PACK("field_1" := 1, "field_2" := CAST(NULL AS BIGINT), "field_3" := CAST(NULL AS DOUBLE), "field_4" := CAST(ROUND(1.125, 3) AS DECIMAL(18, 3))), STRUCT_PACK("field_1" := 2, "field_2" := CAST(NULL AS BIGINT), "field_3" := CAST(NULL AS DOUBLE), "field_4" := CAST(NULL AS DECIMAL(18, 3))), STRUCT_PACK("field_1" := 2, "field_2" := 5, "field_3" := DOUBLE '4.0', "field_4" := CAST(ROUND(999.999, 3) AS DECIMAL(18, 3))), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS BIGINT), "field_3" := CAST(NULL AS DOUBLE), "field_4" := CAST(NULL AS DECIMAL(18, 3)))] AS ROW("field_1" BIGINT, "field_2" BIGINT, "field_3" DOUBLE, "field_4" DECIMAL(18, 3))[])
            ) as t
        )
    )
),
CTE_2HZSF5P9_1 AS (
    SELECT CAST("C" AS DECIMAL(18, 3)) AS "C",
        CAST("D" AS DOUBLE) AS "D",
        CAST("K" AS BIGINT) AS "K",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2HZSF5P9_0
),
CTE_2HZSF5P9_2 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(APPROX_QUANTILE("X", CAST(0 AS FLOAT)) AS BIGINT),
                CAST(APPROX_QUANTILE("X", CAST(DOUBLE '1.0' AS FLOAT)) AS BIGINT),
                CAST(APPROX_QUANTILE("D", CAST(CAST(ROUND(0.0, 1) AS DECIMAL(2, 1)) AS FLOAT)) AS DOUBLE),
                CAST(APPROX_QUANTILE("D", CAST(1 AS FLOAT)) AS DOUBLE),
                CAST(APPROX_QUANTILE(CAST("C" AS DOUBLE), CAST(CAST(ROUND(0.5, 1) AS DECIMAL(2, 1)) AS FLOAT)) AS DECIMAL(18, 3))
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2HZSF5P9_1
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2HZSF5P9_3 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 5)
        as DECIMAL(18, 3)) AS "CMED",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 4)
            as DOUBLE) AS "DHI",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 3)
            as DOUBLE) AS "DLO",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
            as BIGINT) AS "HI",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 1)
            as BIGINT) AS "LO",
        "K"
    FROM CTE_2HZSF5P9_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "K",
    "LO",
    "HI",
    "DLO",
    "DHI",
    "CMED"
FROM CTE_2HZSF5P9_3
ORDER BY "K"
/* END_OF_QUERY reference: default */
