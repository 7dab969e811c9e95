/* START_OF_QUERY reference: default */
WITH
CTE_2BEDTAWS_0 AS (
    SELECT CAST(
        CAST(ARRAY[CAST(STRUCT(1, 'p', 2) AS STRUCT<`user__id` INT64, b STRING, `order` INT64>)] AS ARRAY<STRUCT<`user__id` INT64, b STRING, `order` INT64>>)
        AS ARRAY<STRUCT<x FLOAT64, y STRING, z INT64>>) AS `L`,
        CAST(CAST(STRUCT(1, 'p') AS STRUCT<a INT64, `c'd` STRING>) AS STRUCT<x FLOAT64, y STRING>) AS `R`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `L`,
    `R`
FROM CTE_2BEDTAWS_0
/* END_OF_QUERY reference: default */
