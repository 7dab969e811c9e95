/* START_OF_QUERY reference: default */
WITH
CTE_S12CK87P_0 AS (
    SELECT CAST(8 * 3 AS BIGINT) AS "D"
),
CTE_S12CK87P_1 AS (
    SELECT CAST("D" * 3 AS BIGINT) AS "F",
        "D"
    FROM CTE_S12CK87P_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "D",
    "F"
FROM CTE_S12CK87P_1
/* END_OF_QUERY reference: default */
