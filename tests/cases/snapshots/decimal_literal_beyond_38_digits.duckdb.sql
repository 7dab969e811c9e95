/* START_OF_QUERY reference: default */
WITH
CTE_24Y99AU3_0 AS (
    SELECT DOUBLE '1e-39' AS "B",
        CAST(DOUBLE '1e-39' + DOUBLE '1e-39' AS DOUBLE) AS "C",
        DOUBLE '-1.2345678901234568e+29' AS "D",
        STRUCT_PACK("x" := DOUBLE '1e-39') AS "R"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "B",
    "C",
    "D",
    "R"
FROM CTE_24Y99AU3_0
/* END_OF_QUERY reference: default */
