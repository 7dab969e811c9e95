/* START_OF_QUERY reference: default */
WITH
CTE_7RS2BMB4_0 AS (
    SELECT CAST(CAST(9 * 5 AS INT64) + 2 AS INT64) AS `BULK`,
        CAST(CAST(8 * 3 AS INT64) + 2 AS INT64) AS `DISCOUNTED`,
        CAST(CAST(10 * 3 AS INT64) + 2 AS INT64) AS `TOTAL`
),
CTE_7RS2BMB4_1 AS (
    SELECT CAST(`TOTAL` - `DISCOUNTED` AS INT64) AS `GAP`,
        `BULK`,
        `DISCOUNTED`,
        `TOTAL`
    FROM CTE_7RS2BMB4_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `TOTAL`,
    `DISCOUNTED`,
    `BULK`,
    `GAP`
FROM CTE_7RS2BMB4_1
/* END_OF_QUERY reference: default */
