/* START_OF_QUERY reference: default */
WITH
CTE_2R9WUGC1_0 AS (
    (
        SELECT field_1 as `PRICE`,
            field_2 as `QTY`,
            field_3 as `RATE`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(10, 3, 1) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(4, 5, 1) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>>)
            )
        )
    )
),
CTE_2R9WUGC1_1 AS (
    SELECT CAST(`PRICE` AS INT64) AS `PRICE`,
        CAST(`QTY` AS INT64) AS `QTY`,
        CAST(`RATE` AS INT64) AS `RATE`
    FROM CTE_2R9WUGC1_0
),
CTE_2R9WUGC1_2 AS (
    SELECT CAST(CAST(`PRICE` * `QTY` AS INT64) + `RATE` AS INT64) AS `PS`
    FROM CTE_2R9WUGC1_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `PS`
FROM CTE_2R9WUGC1_2
ORDER BY `PS` DESC
/* END_OF_QUERY reference: default */
