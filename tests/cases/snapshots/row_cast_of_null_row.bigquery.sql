/* START_OF_QUERY reference: default */
WITH
CTE_2QM1EX9A_0 AS (
    SELECT CAST(CAST(NULL AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `C`,
        CAST(CAST(STRUCT(2) AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `D`,
        CAST(CAST(NULL AS ARRAY<STRUCT<a INT64>>) AS ARRAY<STRUCT<a FLOAT64>>) AS `E`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `C`,
    `D`,
    `E`
FROM CTE_2QM1EX9A_0
/* END_OF_QUERY reference: default */
