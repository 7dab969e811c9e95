/* START_OF_QUERY reference: default */
WITH
CTE_2HZSF5P9_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 2, 'field_3', DOUBLE '1.5', 'field_4', CAST('1.125' AS DECIMAL(18, 3))), NAMED_STRUCT('field_1', 1, 'field_2', -3, 'field_3', DOUBLE '-2.0', 'field_4', CAST('-0.005' AS DECIMAL(18, 3))), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE), 'field_4', CAST('1.125' AS DECIMAL(18, 3))), NAMED_STRUCT('field_1', 2, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE), 'field_4', CAST(NULL AS DECIMAL(18, 3))), NAMED_STRUCT('field_1', 2, 'field_2', 5, 'field_3', DOUBLE '4.0', 'field_4', CAST('999.999' AS DECIMAL(18, 3))), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE), 'field_4', CAST(NULL AS DECIMAL(18, 3)))))) AS t1("K", "X", "D", "C")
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
            struct(
                CAST(APPROX_PERCENTILE_CONT("X", 0) AS BIGINT),
                CAST(APPROX_PERCENTILE_CONT("X", DOUBLE '1.0') AS BIGINT),
                CAST(APPROX_PERCENTILE_CONT("D", CAST('0.0' AS DECIMAL(2, 1))) AS DOUBLE),
                CAST(APPROX_PERCENTILE_CONT("D", 1) AS DOUBLE),
                CAST(APPROX_PERCENTILE_CONT("C", CAST('0.5' AS DECIMAL(2, 1))) AS DECIMAL(18, 3))
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2HZSF5P9_1
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2HZSF5P9_3 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c4') AS "CMED",
        get_field("AGGREGATE_22PYMABR", 'c3') AS "DHI",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "DLO",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "HI",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "LO",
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
