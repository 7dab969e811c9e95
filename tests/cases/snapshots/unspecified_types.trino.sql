/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(ARRAY[
        ARRAY[]
    ] AS ARRAY(ARRAY(VARCHAR))) AS "R",
        CAST(ROW(CAST(NULL AS VARCHAR) /* NULL::UNSPECIFIED is by convention VARCHAR */, 1) AS ROW(x VARCHAR, y BIGINT)) AS "S",
        CAST(ROW(
            ARRAY[]
        ) AS ROW(e ARRAY(VARCHAR))) AS "T",
        CAST(ARRAY[CAST(ROW(
            ARRAY[]
        ) AS ROW(e ARRAY(VARCHAR)))] AS ARRAY(ROW(e ARRAY(VARCHAR)))) AS "U"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "S",
    "T",
    "U"
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
