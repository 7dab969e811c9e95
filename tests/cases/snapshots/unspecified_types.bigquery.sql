/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(ARRAY[
        ARRAY[]
    ] AS ARRAY<ARRAY<STRING>>) AS `R`,
        CAST(STRUCT(CAST(NULL AS STRING) /* NULL::UNSPECIFIED is by convention VARCHAR */, 1) AS STRUCT<x STRING, y INT64>) AS `S`,
        CAST(STRUCT(
            ARRAY[]
        ) AS STRUCT<e ARRAY<STRING>>) AS `T`,
        CAST(ARRAY[CAST(STRUCT(
            ARRAY[]
        ) AS STRUCT<e ARRAY<STRING>>)] AS ARRAY<STRUCT<e ARRAY<STRING>>>) AS `U`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `R`,
    `S`,
    `T`,
    `U`
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
