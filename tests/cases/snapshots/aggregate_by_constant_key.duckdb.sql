/* START_OF_QUERY reference: default */
WITH
CTE_JRNATBP1_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3] AS BIGINT[])
        ) AS "K"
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
            CAST(ARG_MIN_NULL(7, 4) FILTER (WHERE 4 IS NOT NULL) AS BIGINT),
            CAST(MAX(5, 2) AS BIGINT[]),
            CAST(list_slice(list(3 ORDER BY 1 ASC) FILTER (WHERE 1 IS NOT NULL), 1, 1) AS BIGINT[]),
            COALESCE(
                ARRAY_AGG(
                    "K"
                    ORDER BY 3, "K" DESC
                ),
                CAST([] AS BIGINT[]))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_JRNATBP1_1
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_JRNATBP1_3 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_2SXHSJ2A", 4)
        as BIGINT[]) AS "KS",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 3)
            as BIGINT[]) AS "LOW",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 1)
            as BIGINT) AS "M",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 2)
            as BIGINT[]) AS "TOP"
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
