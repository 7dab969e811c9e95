/* START_OF_QUERY reference: default */
WITH
CTE_2HGSH3NS_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5, 6] AS ARRAY<INT64>)
        ) AS `QTY`
    )
),
CTE_2HGSH3NS_1 AS (
    SELECT CAST(`QTY` AS INT64) AS `QTY`
    FROM CTE_2HGSH3NS_0
),
CTE_2HGSH3NS_2 AS (
    SELECT (MOD(`QTY`, 2) = 0) AS `EVEN`,
        `QTY`
    FROM CTE_2HGSH3NS_1
),
CTE_2HGSH3NS_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `EVEN`,
            (
                CAST(SUM(`QTY`) AS INT64),
                CAST(MAX(`QTY`) AS INT64),
                CAST(AVG(`QTY`) AS FLOAT64)
            ) AS `AGGREGATE_2YKCVPJD`
        FROM CTE_2HGSH3NS_2
        GROUP BY `EVEN`
    )
    SELECT `EVEN`,
        `AGGREGATE_2YKCVPJD`
    FROM AGGREGATION
),
CTE_2HGSH3NS_4 AS (
    SELECT CAST(
        `AGGREGATE_2YKCVPJD`[ORDINAL(3)]
        as FLOAT64) AS `MEAN`,
        CAST(
            `AGGREGATE_2YKCVPJD`[ORDINAL(2)]
            as INT64) AS `TOP`,
        CAST(
            `AGGREGATE_2YKCVPJD`[ORDINAL(1)]
            as INT64) AS `TOTAL`,
        `EVEN`
    FROM CTE_2HGSH3NS_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `EVEN`,
    `TOTAL`,
    `TOP`,
    `MEAN`
FROM CTE_2HGSH3NS_4
ORDER BY `EVEN`
/* END_OF_QUERY reference: default */
