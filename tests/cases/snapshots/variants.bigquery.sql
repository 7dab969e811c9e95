/* START_OF_QUERY reference: default */
WITH
CTE_7RS2BMB4_0 AS (
    SELECT 2 AS `FEE`,
        3 AS `QTY`
),
CTE_7RS2BMB4_1 AS (
    SELECT CAST(CAST(9 * 5 AS INT64) + `FEE` AS INT64) AS `BULK`,
        CAST(CAST(8 * `QTY` AS INT64) + `FEE` AS INT64) AS `DISCOUNTED`,
        CAST(CAST(10 * `QTY` AS INT64) + `FEE` AS INT64) AS `TOTAL`
    FROM CTE_7RS2BMB4_0
),
CTE_7RS2BMB4_2 AS (
    SELECT CAST(`TOTAL` - `DISCOUNTED` AS INT64) AS `GAP`,
        `BULK`,
        `DISCOUNTED`,
        `TOTAL`
    FROM CTE_7RS2BMB4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `TOTAL`,
    `DISCOUNTED`,
    `BULK`,
    `GAP`
FROM CTE_7RS2BMB4_2
/* END_OF_QUERY reference: default */
