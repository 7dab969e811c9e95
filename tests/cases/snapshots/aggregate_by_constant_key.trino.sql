/* START_OF_QUERY reference: default */
WITH
CTE_JRNATBP1_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3] AS ARRAY(BIGINT))
        ) AS t1("K")
    )
),
CTE_JRNATBP1_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K"
    FROM CTE_JRNATBP1_0
),
CTE_JRNATBP1_2 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MIN_BY(7, 4) AS BIGINT),
            CAST(MAX(5, 2) AS ARRAY(BIGINT)),
            CAST(MIN_BY(3, 1, 1) AS ARRAY(BIGINT)),
            COALESCE(
                ARRAY_AGG(
                    "K"
                    ORDER BY 3, "K" DESC
                ),
                CAST(ARRAY[] AS ARRAY(BIGINT)))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_JRNATBP1_1
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_JRNATBP1_3 AS (
    SELECT CAST(
        "AGGREGATE_2SXHSJ2A"[4]
        as ARRAY(BIGINT)) AS "KS",
        CAST(
            "AGGREGATE_2SXHSJ2A"[3]
            as ARRAY(BIGINT)) AS "LOW",
        CAST(
            "AGGREGATE_2SXHSJ2A"[1]
            as BIGINT) AS "M",
        CAST(
            "AGGREGATE_2SXHSJ2A"[2]
            as ARRAY(BIGINT)) AS "TOP"
    FROM CTE_JRNATBP1_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "M",
    "TOP",
    "LOW",
    "KS"
FROM CTE_JRNATBP1_3
/* END_OF_QUERY reference: default */
