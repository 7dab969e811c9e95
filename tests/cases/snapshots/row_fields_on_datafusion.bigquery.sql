/* START_OF_QUERY reference: default */
WITH
CTE_2KJMAB3J_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2] AS ARRAY<INT64>)
        ) AS `ID`
    )
),
CTE_2KJMAB3J_1 AS (
    SELECT CAST(`ID` AS INT64) AS `ID`
    FROM CTE_2KJMAB3J_0
),
CTE_2KJMAB3J_2 AS (
    SELECT IF(
        (`ID` = 1)
        IS NULL, NULL, IF(
            (`ID` = 1), CAST(STRUCT(1, 'z') AS STRUCT<a INT64, b STRING>), NULL)) AS `R`,
        `ID`
    FROM CTE_2KJMAB3J_1
),
CTE_2KJMAB3J_3 AS (
    SELECT CAST(
        `R`.`B`
        as STRING) AS `X`,
        CAST(
            STRUCT(
                `R`.`A`,
                `R`.`B`
            )
            as STRUCT<a INT64, c STRING>) AS `Y`,
        `ID`
    FROM CTE_2KJMAB3J_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `X`,
    `Y`
FROM CTE_2KJMAB3J_3
ORDER BY `ID`
/* END_OF_QUERY reference: default */
