/* START_OF_QUERY reference: default */
WITH
CTE_23XMS7H8_0 AS (
    SELECT CASE
        WHEN (1 < 2) IS NULL THEN NULL
        WHEN (1 < 2) THEN 10
        ELSE 20
    END AS "I",
        COALESCE(CAST(NULL AS BIGINT), 5) AS "K"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "I",
    "K"
FROM CTE_23XMS7H8_0
/* END_OF_QUERY reference: default */
