/* START_OF_QUERY reference: default */
WITH
CTE_7RS2BMB4_0 AS (
    SELECT CAST(CAST(9 * 5 AS BIGINT) + 2 AS BIGINT) AS "BULK",
        CAST(CAST(8 * 3 AS BIGINT) + 2 AS BIGINT) AS "DISCOUNTED",
        CAST(CAST(10 * 3 AS BIGINT) + 2 AS BIGINT) AS "TOTAL"
),
CTE_7RS2BMB4_1 AS (
    SELECT CAST("TOTAL" - "DISCOUNTED" AS BIGINT) AS "GAP",
        "BULK",
        "DISCOUNTED",
        "TOTAL"
    FROM CTE_7RS2BMB4_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "TOTAL",
    "DISCOUNTED",
    "BULK",
    "GAP"
FROM CTE_7RS2BMB4_1
/* END_OF_QUERY reference: default */
