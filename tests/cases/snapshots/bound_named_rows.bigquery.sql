/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT b as `X`,
            `from` as `Y`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 'p') AS STRUCT<b INT64, `from` STRING>), CAST(STRUCT(2, 'q') AS STRUCT<b INT64, `from` STRING>)] AS ARRAY<STRUCT<b INT64, `from` STRING>>)
            )
        )
    )
),
CTE_2R888Z5N_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`,
        CAST(`Y` AS STRING) AS `Y`
    FROM CTE_2R888Z5N_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `Y`
FROM CTE_2R888Z5N_1
ORDER BY `X`
/* END_OF_QUERY reference: default */
