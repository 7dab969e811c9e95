/* START_OF_QUERY reference: default */
WITH
CTE_JRNATBP1_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3] AS ARRAY<INT64>)
        ) AS `K`
    )
),
CTE_JRNATBP1_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`
    FROM CTE_JRNATBP1_0
),
CTE_JRNATBP1_2 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MIN_BY(7, 4) AS INT64),
            CAST(IF(COUNT(5) = 0, NULL, ARRAY(
                SELECT kept
                FROM UNNEST(ARRAY_AGG(5 IGNORE NULLS ORDER BY 5 DESC)) AS kept WITH
                OFFSET AS rank
                WHERE rank < 2
                ORDER BY rank
            )) AS ARRAY<INT64>),
            CAST(IF(COUNT(1) = 0, NULL, ARRAY(
                SELECT kept.extreme
                FROM UNNEST(ARRAY_AGG(IF(1 IS NULL, NULL, STRUCT(3 AS extreme)) IGNORE NULLS ORDER BY 1 ASC)) AS kept WITH
                OFFSET AS rank
                WHERE rank < 1
                ORDER BY rank
            )) AS ARRAY<INT64>),
            COALESCE(
                ARRAY_AGG(
                    `K`
                    ORDER BY 3, `K` DESC
                ),
                CAST([] AS ARRAY<INT64>))
        ) AS `AGGREGATE_2SXHSJ2A`
        FROM CTE_JRNATBP1_1
    )
    SELECT `AGGREGATE_2SXHSJ2A`
    FROM AGGREGATION
),
CTE_JRNATBP1_3 AS (
    SELECT CAST(
        `AGGREGATE_2SXHSJ2A`[ORDINAL(4)]
        as ARRAY<INT64>) AS `KS`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(3)]
            as ARRAY<INT64>) AS `LOW`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(1)]
            as INT64) AS `M`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(2)]
            as ARRAY<INT64>) AS `TOP`
    FROM CTE_JRNATBP1_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `M`,
    `TOP`,
    `LOW`,
    `KS`
FROM CTE_JRNATBP1_3
/* END_OF_QUERY reference: default */
