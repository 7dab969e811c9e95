/* START_OF_QUERY reference: default */
WITH
CTE_2XPDMJC2_0 AS (
    SELECT CAST(ROUND(NUMERIC '1.5', 3) AS NUMERIC) AS `A`,
        7 AS `B`,
        2.5 AS `C`,
        3 AS `D`,
        0.5 AS `F`,
        CAST(ROUND(NUMERIC '-0.25', 3) AS NUMERIC) AS `G`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `C`,
    `D`,
    `F`,
    `G`
FROM CTE_2XPDMJC2_0
/* END_OF_QUERY reference: default */
