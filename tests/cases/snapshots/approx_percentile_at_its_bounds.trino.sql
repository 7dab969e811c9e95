/* START_OF_QUERY reference: default */
WITH
CTE_2HZSF5P9_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 2, DOUBLE '1.5', CAST(ROUND(1.125, 3) AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))), CAST(ROW(1, -3, DOUBLE '-2.0', CAST(ROUND(-0.005, 3) AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))), CAST(ROW(1, CAST(NULL AS BIGINT), CAST(NULL AS DOUBLE), CAST(ROUND(1.125, 3) AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))), CAST(ROW(2, CAST(NULL AS BIGINT), CAST(NULL AS DOUBLE), CAST(NULL AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))), CAST(ROW(2, 5, DOUBLE '4.0', CAST(ROUND(999.999, 3) AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))), CAST(ROW(3, CAST(NULL AS BIGINT), CAST(NULL AS DOUBLE), CAST(NULL AS DECIMAL(18, 3))) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3)))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT, field_3 DOUBLE, field_4 DECIMAL(18, 3))))
        ) AS t1("K", "X", "D", "C")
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
                CAST(APPROX_PERCENTILE("X", CAST(0 AS FLOAT)) AS BIGINT),
                CAST(APPROX_PERCENTILE("X", CAST(DOUBLE '1.0' AS FLOAT)) AS BIGINT),
                CAST(APPROX_PERCENTILE("D", CAST(CAST(ROUND(0.0, 1) AS DECIMAL(2, 1)) AS FLOAT)) AS DOUBLE),
                CAST(APPROX_PERCENTILE("D", CAST(1 AS FLOAT)) AS DOUBLE),
                CAST(APPROX_PERCENTILE(CAST("C" AS DOUBLE), CAST(CAST(ROUND(0.5, 1) AS DECIMAL(2, 1)) AS FLOAT)) AS DECIMAL(18, 3))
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
        "AGGREGATE_22PYMABR"[5]
        as DECIMAL(18, 3)) AS "CMED",
        CAST(
            "AGGREGATE_22PYMABR"[4]
            as DOUBLE) AS "DHI",
        CAST(
            "AGGREGATE_22PYMABR"[3]
            as DOUBLE) AS "DLO",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as BIGINT) AS "HI",
        CAST(
            "AGGREGATE_22PYMABR"[1]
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
