/* START_OF_QUERY reference: default */
WITH
CTE_24G1QG38_0 AS (
    (
        SELECT t2."x" AS "X"
        FROM (
            SELECT 9999999999999.99::DECIMAL(15, 2) AS X
            UNION ALL
            SELECT 9999999999999.99::DECIMAL(15, 2)
        ) AS t2
    )
),
CTE_24G1QG38_1 AS (
    SELECT CAST("X" AS DECIMAL(15, 2)) AS "X"
    FROM CTE_24G1QG38_0
),
CTE_24G1QG38_2 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(SUM("X") AS DECIMAL(38, 2))
        ) AS "S"
        FROM CTE_24G1QG38_1
    )
    SELECT "S"
    FROM AGGREGATION
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "S"
FROM CTE_24G1QG38_2
/* END_OF_QUERY reference: default */
