/* START_OF_QUERY reference: default */
WITH
CTE_26GC5ZRB_0 AS (
    SELECT '*' AS "X",
        '*ab' AS "Y",
        '*(IN VL.X)' AS "Z"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "X",
    "Y",
    "Z"
FROM CTE_26GC5ZRB_0
/* END_OF_QUERY reference: default */
