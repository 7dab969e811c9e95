/* START_OF_QUERY reference: default */
WITH
CTE_27DRZDYJ_0 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(COUNT(1) AS INT64),
            CAST(SUM(7) AS INT64),
            CAST(MAX(3) AS INT64)
        ) AS `AGGREGATE_2SXHSJ2A`
    )
    SELECT `AGGREGATE_2SXHSJ2A`
    FROM AGGREGATION
),
CTE_27DRZDYJ_1 AS (
    SELECT CAST(
        `AGGREGATE_2SXHSJ2A`[ORDINAL(3)]
        as INT64) AS `M`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(1)]
            as INT64) AS `N`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(2)]
            as INT64) AS `S`
    FROM CTE_27DRZDYJ_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `S`,
    `M`
FROM CTE_27DRZDYJ_1
/* END_OF_QUERY reference: default */
