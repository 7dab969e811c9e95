/* START_OF_QUERY reference: default */
WITH
CTE_BVJYR6A6_0 AS (
    SELECT CAST(CAST(NULL AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "C",
        CAST(CAST(ROW(2) AS ROW(a BIGINT)) AS ROW(b BIGINT)) AS "D",
        CAST(CAST(NULL AS ARRAY(ROW(a BIGINT))) AS ARRAY(ROW(a DOUBLE))) AS "E",
        CAST(
            CAST(ARRAY[CAST(ROW(1) AS ROW(a BIGINT)), CAST(NULL AS ROW(a BIGINT))] AS ARRAY(ROW(a BIGINT)))
            AS ARRAY(ROW(a DOUBLE))) AS "F"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D",
    "E",
    "F"
FROM CTE_BVJYR6A6_0
/* END_OF_QUERY reference: default */
