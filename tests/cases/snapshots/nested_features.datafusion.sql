/* START_OF_QUERY reference: default */
WITH
CTE_TWE47X4M_0 AS (
    SELECT 2 AS "A"
),
CTE_TWE47X4M_1 AS (
    SELECT CAST("A" * 3 AS BIGINT) AS "B",
        "A"
    FROM CTE_TWE47X4M_0
),
CTE_TWE47X4M_2 AS (
    SELECT CAST("B" * (CAST("B" + "A" AS BIGINT)) AS BIGINT) AS "C",
        "B" AS "D",
        CAST("B" + "A" AS BIGINT) AS "S"
    FROM CTE_TWE47X4M_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "S",
    "D",
    "C"
FROM CTE_TWE47X4M_2
/* END_OF_QUERY reference: default */
