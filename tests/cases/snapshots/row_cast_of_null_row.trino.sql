/* START_OF_QUERY reference: default */
WITH
CTE_2QM1EX9A_0 AS (
    SELECT CAST(CAST(NULL AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "C",
        CAST(CAST(ROW(2) AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "D",
        CAST(CAST(NULL AS ARRAY(ROW(a BIGINT))) AS ARRAY(ROW(a DOUBLE))) AS "E"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D",
    "E"
FROM CTE_2QM1EX9A_0
/* END_OF_QUERY reference: default */
