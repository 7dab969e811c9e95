/* START_OF_QUERY reference: default */
WITH
CTE_2XPDMJC2_0 AS (
    SELECT CAST(ROUND(1.5, 3) AS DECIMAL(18, 3)) AS "A",
        INT ' 7 ' AS "B",
        DOUBLE '2.5' AS "C",
        3 AS "D",
        FLOAT ' 0.5 ' AS "F",
        CAST(ROUND(-0.25, 3) AS DECIMAL(18, 3)) AS "G"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "F",
    "G"
FROM CTE_2XPDMJC2_0
/* END_OF_QUERY reference: default */
