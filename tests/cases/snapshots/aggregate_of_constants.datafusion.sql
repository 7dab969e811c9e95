/* START_OF_QUERY reference: default */
WITH
CTE_27DRZDYJ_0 AS (
    WITH
    AGGREGATION AS (
        SELECT struct(
            CAST(COUNT(1) AS BIGINT),
            CAST(SUM(7) AS BIGINT),
            CAST(MAX(3) AS BIGINT)
        ) AS "AGGREGATE_2SXHSJ2A"
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_27DRZDYJ_1 AS (
    SELECT get_field("AGGREGATE_2SXHSJ2A", 'c2') AS "M",
        get_field("AGGREGATE_2SXHSJ2A", 'c0') AS "N",
        get_field("AGGREGATE_2SXHSJ2A", 'c1') AS "S"
    FROM CTE_27DRZDYJ_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "N",
    "S",
    "M"
FROM CTE_27DRZDYJ_1
/* END_OF_QUERY reference: default */
