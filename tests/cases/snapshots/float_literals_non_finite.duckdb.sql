/* START_OF_QUERY reference: default */
WITH
CTE_9ZXT8YA4_0 AS (
    SELECT FLOAT 'inf' AS "A",
        FLOAT '-inf' AS "B",
        FLOAT '-inf' AS "C",
        FLOAT 'nan' AS "D",
        CAST(FLOAT '1.5' + FLOAT '2.25' AS FLOAT) AS "E"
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
