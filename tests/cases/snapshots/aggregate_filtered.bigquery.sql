/* START_OF_QUERY reference: default */
WITH
CTE_E5H5DCB5_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5, 6] AS ARRAY<INT64>)
        ) AS `QTY`
    )
),
CTE_E5H5DCB5_1 AS (
    SELECT CAST(`QTY` AS INT64) AS `QTY`
    FROM CTE_E5H5DCB5_0
),
CTE_E5H5DCB5_2 AS (
    SELECT (`QTY` > 3) AS `UNNAMED_FEATURE_2JJJA6`,
        (MOD(`QTY`, 2) = 1) AS `UNNAMED_FEATURE_BPU7GW`,
        `QTY`
    FROM CTE_E5H5DCB5_1
),
CTE_E5H5DCB5_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(SUM(CASE
                WHEN `UNNAMED_FEATURE_2JJJA6` THEN `QTY`
            END) AS INT64),
            CAST(COUNT(CASE
                WHEN `UNNAMED_FEATURE_BPU7GW` THEN `QTY`
            END) AS INT64)
        ) AS `AGGREGATE_2SXHSJ2A`
        FROM CTE_E5H5DCB5_2
    )
    SELECT `AGGREGATE_2SXHSJ2A`
    FROM AGGREGATION
),
CTE_E5H5DCB5_4 AS (
    SELECT CAST(
        `AGGREGATE_2SXHSJ2A`[ORDINAL(1)]
        as INT64) AS `BIG`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(2)]
            as INT64) AS `ODD`
    FROM CTE_E5H5DCB5_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `BIG`,
    `ODD`
FROM CTE_E5H5DCB5_4
/* END_OF_QUERY reference: default */
