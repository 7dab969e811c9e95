/* START_OF_QUERY reference: default */
WITH
CTE_N8CY37HS_0 AS (
    SELECT CAST(CAST('99999999.99' AS DECIMAL(10, 2)) AS DECIMAL(10, 2)) AS "A",
        CAST(CAST('9999999999999999.99' AS DECIMAL(18, 2)) AS DECIMAL(18, 2)) AS "B",
        CAST(CAST('1.5' AS DECIMAL(2, 1)) + CAST('1.5' AS DECIMAL(2, 1)) AS DECIMAL(3, 1)) AS "T"
),
CTE_N8CY37HS_1 AS (
    SELECT CAST(CAST(CAST('-9999999999999999.99' AS DECIMAL(18, 2)) AS DECIMAL(18, 2)) - "B" AS DECIMAL(19, 2)) AS "D",
        CAST("A" * "A" AS DECIMAL(20, 4)) AS "P",
        CAST("B" + "B" AS DECIMAL(19, 2)) AS "S",
        "T"
    FROM CTE_N8CY37HS_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "P",
    "S",
    "D",
    "T"
FROM CTE_N8CY37HS_1
/* END_OF_QUERY reference: default */
