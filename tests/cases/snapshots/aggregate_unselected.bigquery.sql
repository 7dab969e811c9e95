/* START_OF_QUERY reference: default */
WITH
CTE_2YTJQ1SP_0 AS (
    (
        SELECT field_1 as `X`,
            field_2 as `K`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 'a') AS STRUCT<field_1 INT64, field_2 STRING>), CAST(STRUCT(2, 'b') AS STRUCT<field_1 INT64, field_2 STRING>), CAST(STRUCT(3, 'a') AS STRUCT<field_1 INT64, field_2 STRING>)] AS ARRAY<STRUCT<field_1 INT64, field_2 STRING>>)
            )
        )
    )
),
CTE_2YTJQ1SP_1 AS (
    SELECT CAST(`K` AS STRING) AS `K`,
        CAST(`X` AS INT64) AS `X`
    FROM CTE_2YTJQ1SP_0
),
CTE_2YTJQ1SP_2 AS (
    SELECT CAST(`X` * 10 AS INT64) AS `OTHER`,
        `K`
    FROM CTE_2YTJQ1SP_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `OTHER`
FROM CTE_2YTJQ1SP_2
ORDER BY `OTHER`
/* END_OF_QUERY reference: default */
