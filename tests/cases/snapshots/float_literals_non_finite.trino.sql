/* START_OF_QUERY reference: default */
WITH
CTE_9ZXT8YA4_0 AS (
    SELECT REAL 'inf' AS "A",
        REAL '-inf' AS "B",
        REAL '-inf' AS "C",
        REAL 'nan' AS "D",
        CAST(REAL '1.5' + REAL '2.25' AS REAL) AS "E"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "E"
FROM CTE_9ZXT8YA4_0
/* END_OF_QUERY reference: default */
