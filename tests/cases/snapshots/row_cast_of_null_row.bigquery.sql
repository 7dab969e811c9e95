/* START_OF_QUERY reference: default */
WITH
CTE_BVJYR6A6_0 AS (
    SELECT CAST(CAST(NULL AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `C`,
        CAST(CAST(STRUCT(2) AS STRUCT<a INT64>) AS STRUCT<b INT64>) AS `D`,
        CAST(CAST(NULL AS ARRAY<STRUCT<a INT64>>) AS ARRAY<STRUCT<a FLOAT64>>) AS `E`,
        CAST(
            CAST(ARRAY[CAST(STRUCT(1) AS STRUCT<a INT64>), CAST(NULL AS STRUCT<a INT64>)] AS ARRAY<STRUCT<a INT64>>)
            AS ARRAY<STRUCT<a FLOAT64>>) AS `F`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `C`,
    `D`,
    `E`,
    `F`
FROM CTE_BVJYR6A6_0
/* END_OF_QUERY reference: default */
