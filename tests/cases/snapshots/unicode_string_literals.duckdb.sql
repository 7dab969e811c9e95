/* START_OF_QUERY reference: default */
WITH
CTE_2RU2P8QD_0 AS (
    SELECT 'été' AS "A",
        'xéy' AS "B",
        'a\b''😀' AS "C",
        'it''s' AS "D"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D"
FROM CTE_2RU2P8QD_0
/* END_OF_QUERY reference: default */
