/* START_OF_QUERY reference: default */
WITH
CTE_2XBJ61CC_0 AS (
    SELECT CAST(CAST(NULL AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `C`,
        CAST(CAST(STRUCT(2) AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `D`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `C`,
    `D`
FROM CTE_2XBJ61CC_0
/* END_OF_QUERY reference: default */
