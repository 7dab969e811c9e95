/* START_OF_QUERY reference: default */
WITH
CTE_BYSM422J_0 AS (
    SELECT JSON '{"a": [1, 2.5e3], "b": {"c": "\u00e9"}, "d": [],}' AS "J",
        JSON 'NaN' AS "K"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "J",
    "K"
FROM CTE_BYSM422J_0
/* END_OF_QUERY reference: default */
