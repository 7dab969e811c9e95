/* START_OF_QUERY reference: default */
WITH
CTE_DKM237UM_0 AS (
    (
        SELECT field_1 as `UID`,
            field_2 as `O`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(3, 0) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(1, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(2, 2) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_DKM237UM_1 AS (
    SELECT CAST(`UID` AS INT64) AS `UID`
    FROM CTE_DKM237UM_0
),
CTE_DKM237UM_2 AS (
    SELECT CAST(`UID` + 0 AS INT64) AS `ID`,
        CAST(`UID` * 2 AS INT64) AS `TWICE`
    FROM CTE_DKM237UM_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `TWICE`,
    `ID`
FROM CTE_DKM237UM_2
ORDER BY `TWICE`
/* END_OF_QUERY reference: default */
