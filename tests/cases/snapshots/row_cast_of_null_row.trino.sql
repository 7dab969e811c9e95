/* START_OF_QUERY reference: default */
WITH
CTE_2XBJ61CC_0 AS (
    SELECT CAST(CAST(NULL AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "C",
        CAST(CAST(ROW(2) AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "D"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D"
FROM CTE_2XBJ61CC_0
/* END_OF_QUERY reference: default */
