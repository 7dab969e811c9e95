/* START_OF_QUERY reference: default */
WITH
CTE_2XBJ61CC_0 AS (
    SELECT CASE
        WHEN (1 > 2) THEN 'a'
        WHEN (2 > 1) THEN 'b'
        ELSE 'c'
    END AS "C",
        CASE
            WHEN (1 = 2) THEN 1
            ELSE 0
        END AS "D"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D"
FROM CTE_2XBJ61CC_0
/* END_OF_QUERY reference: default */
