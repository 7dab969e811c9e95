/* START_OF_QUERY reference: default */
WITH
CTE_JRNATBP1_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3)) AS t1("K")
    )
),
CTE_JRNATBP1_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K"
    FROM CTE_JRNATBP1_0
),
CTE_JRNATBP1_2 AS (
    WITH
    AGGREGATION AS (
        SELECT struct(
            CAST(first_value(7 ORDER BY (4) ASC) FILTER (WHERE 4 IS NOT NULL) AS BIGINT),
            CAST(array_slice(array_agg(5 ORDER BY (5) DESC) FILTER (WHERE 5 IS NOT NULL), 1, 2) AS ARRAY<BIGINT>),
            CAST(array_slice(array_agg(3 ORDER BY (1) ASC) FILTER (WHERE 1 IS NOT NULL), 1, 1) AS ARRAY<BIGINT>),
            COALESCE(
                ARRAY_AGG(
                    "K"
                    ORDER BY (3), ("K") DESC
                ),
                CAST(make_array() AS ARRAY<BIGINT>))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_JRNATBP1_1
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_JRNATBP1_3 AS (
    SELECT get_field("AGGREGATE_2SXHSJ2A", 'c3') AS "KS",
        get_field("AGGREGATE_2SXHSJ2A", 'c2') AS "LOW",
        get_field("AGGREGATE_2SXHSJ2A", 'c0') AS "M",
        get_field("AGGREGATE_2SXHSJ2A", 'c1') AS "TOP"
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
