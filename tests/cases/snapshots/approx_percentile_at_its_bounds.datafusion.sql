/* START_OF_QUERY reference: default */
WITH
CTE_2GVXBWHA_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 2, 'field_3', DOUBLE '1.5'), NAMED_STRUCT('field_1', 1, 'field_2', -3, 'field_3', DOUBLE '-2.0'), NAMED_STRUCT('field_1', 1, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE)), NAMED_STRUCT('field_1', 2, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE)), NAMED_STRUCT('field_1', 2, 'field_2', 5, 'field_3', DOUBLE '4.0'), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS BIGINT), 'field_3', CAST(NULL AS DOUBLE))))) AS t1("K", "X", "D")
    )
),
CTE_2GVXBWHA_1 AS (
    SELECT CAST("D" AS DOUBLE) AS "D",
        CAST("K" AS BIGINT) AS "K",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2GVXBWHA_0
),
CTE_2GVXBWHA_2 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(APPROX_PERCENTILE_CONT("X", 0) AS BIGINT),
                CAST(APPROX_PERCENTILE_CONT("X", DOUBLE '1.0') AS BIGINT),
                CAST(APPROX_PERCENTILE_CONT("D", CAST('0.0' AS DECIMAL(2, 1))) AS DOUBLE),
                CAST(APPROX_PERCENTILE_CONT("D", 1) AS DOUBLE)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2GVXBWHA_1
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2GVXBWHA_3 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c3') AS "DHI",
        get_field("AGGREGATE_22PYMABR", 'c2') AS "DLO",
        get_field("AGGREGATE_22PYMABR", 'c1') AS "HI",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "LO",
        "K"
    FROM CTE_2GVXBWHA_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "K",
    "LO",
    "HI",
    "DLO",
    "DHI"
FROM CTE_2GVXBWHA_3
ORDER BY "K"
/* END_OF_QUERY reference: default */
