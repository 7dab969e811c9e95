/* START_OF_QUERY reference: default */
WITH
CTE_23XMS7H8_0 AS (
    SELECT CASE (1 < 2)
        WHEN TRUE THEN 10
        WHEN FALSE THEN 20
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
