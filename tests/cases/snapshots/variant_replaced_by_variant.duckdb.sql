/* START_OF_QUERY reference: default */
WITH
CTE_S12CK87P_0 AS (
    SELECT 3 AS "QTY"
),
CTE_S12CK87P_1 AS (
    SELECT CAST(8 * "QTY" AS BIGINT) AS "D",
        "QTY"
    FROM CTE_S12CK87P_0
),
CTE_S12CK87P_2 AS (
    SELECT CAST("D" * "QTY" AS BIGINT) AS "F",
        "D"
    FROM CTE_S12CK87P_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "D",
    "F"
FROM CTE_S12CK87P_2
/* END_OF_QUERY reference: default */
