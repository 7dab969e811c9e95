/* START_OF_QUERY reference: default */
WITH
CTE_2WW6NW56_0 AS (
    SELECT CAST(NULL AS ARRAY(BIGINT)) AS "A",
        TRY_CAST(NULL AS ARRAY(VARCHAR)) AS "B",
        COALESCE(CAST(NULL AS BIGINT), 5) AS "K",
        CAST(NULL AS BIGINT) AS "N",
        CAST(NULL AS ROW(x BIGINT)) AS "R"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "R",
    "N",
    "K"
FROM CTE_2WW6NW56_0
/* END_OF_QUERY reference: default */
