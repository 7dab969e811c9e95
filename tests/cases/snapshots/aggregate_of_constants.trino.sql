/* START_OF_QUERY reference: default */
WITH
CTE_27DRZDYJ_0 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(COUNT(1) AS BIGINT),
            CAST(SUM(7) AS BIGINT),
            CAST(MAX(3) AS BIGINT)
        ) AS "AGGREGATE_2SXHSJ2A"
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_27DRZDYJ_1 AS (
    SELECT CAST(
        "AGGREGATE_2SXHSJ2A"[3]
        as BIGINT) AS "M",
        CAST(
            "AGGREGATE_2SXHSJ2A"[1]
            as BIGINT) AS "N",
        CAST(
            "AGGREGATE_2SXHSJ2A"[2]
            as BIGINT) AS "S"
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
