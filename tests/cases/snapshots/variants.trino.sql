/* START_OF_QUERY reference: default */
WITH
CTE_7RS2BMB4_0 AS (
    SELECT 2 AS "FEE",
        3 AS "QTY"
),
CTE_7RS2BMB4_1 AS (
    SELECT CAST(CAST(9 * 5 AS BIGINT) + "FEE" AS BIGINT) AS "BULK",
        CAST(CAST(8 * "QTY" AS BIGINT) + "FEE" AS BIGINT) AS "DISCOUNTED",
        CAST(CAST(10 * "QTY" AS BIGINT) + "FEE" AS BIGINT) AS "TOTAL"
    FROM CTE_7RS2BMB4_0
),
CTE_7RS2BMB4_2 AS (
    SELECT CAST("TOTAL" - "DISCOUNTED" AS BIGINT) AS "GAP",
        "BULK",
        "DISCOUNTED",
        "TOTAL"
    FROM CTE_7RS2BMB4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "TOTAL",
    "DISCOUNTED",
    "BULK",
    "GAP"
FROM CTE_7RS2BMB4_2
/* END_OF_QUERY reference: default */
