/* START_OF_QUERY reference: default */
WITH
CTE_2TMZUGQR_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3] AS ARRAY(BIGINT))
        ) AS t1("K")
    )
),
CTE_2TMZUGQR_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K"
    FROM CTE_2TMZUGQR_0
),
CTE_2TMZUGQR_2 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MIN_BY(7, 4) AS BIGINT),
            CAST(MAX(5, 2) AS ARRAY(BIGINT)),
            CAST(MIN_BY(3, 1, 1) AS ARRAY(BIGINT))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_2TMZUGQR_1
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_2TMZUGQR_3 AS (
    SELECT CAST(
        "AGGREGATE_2SXHSJ2A"[3]
        as ARRAY(BIGINT)) AS "LOW",
        CAST(
            "AGGREGATE_2SXHSJ2A"[1]
            as BIGINT) AS "M",
        CAST(
            "AGGREGATE_2SXHSJ2A"[2]
            as ARRAY(BIGINT)) AS "TOP"
    FROM CTE_2TMZUGQR_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "M",
    "TOP",
    "LOW"
FROM CTE_2TMZUGQR_3
/* END_OF_QUERY reference: default */
