/* START_OF_QUERY reference: default */
WITH
CTE_2TKGB3ZK_0 AS (
    SELECT -42 AS "B",
        DOUBLE '-1.5' AS "D",
        CAST(-2 - 3 AS BIGINT) AS "E",
        INT '7' AS "I",
        3 AS "N"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "D",
    "B",
    "I",
    "N",
    "E"
FROM CTE_2TKGB3ZK_0
/* END_OF_QUERY reference: default */
