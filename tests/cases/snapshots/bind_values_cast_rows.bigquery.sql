/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT x as `X`,
            y as `Y`
        FROM (
            SELECT *
            FROM UNNEST(CAST(
                CAST(ARRAY[CAST(STRUCT(CAST(ROUND(NUMERIC '1.5', 1) AS NUMERIC), 2) AS STRUCT<field_1 NUMERIC, field_2 INT64>), CAST(STRUCT(CAST(ROUND(NUMERIC '-0.25', 2) AS NUMERIC), CAST(NULL AS INT64)) AS STRUCT<field_1 NUMERIC, field_2 INT64>)] AS ARRAY<STRUCT<field_1 NUMERIC(3, 2), field_2 INT64>>)
                AS ARRAY<STRUCT<x NUMERIC(10, 2), y INT64>>))
        )
    )
),
CTE_2R888Z5N_1 AS (
    SELECT CAST(`X` AS NUMERIC(10, 2)) AS `X`,
        CAST(`Y` AS INT64) AS `Y`
    FROM CTE_2R888Z5N_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `Y`
FROM CTE_2R888Z5N_1
ORDER BY `X` DESC
/* END_OF_QUERY reference: default */
