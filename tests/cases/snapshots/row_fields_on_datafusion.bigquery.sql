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
    SELECT CAST(
        IF(
            (`ID` = 1)
            IS NULL, NULL, IF(
                (`ID` = 1), CAST(STRUCT(1, 'z') AS STRUCT<a INT64, b STRING>), NULL)).`B`
        as STRING) AS `X`,
        CAST(
            STRUCT(
                IF(
                    (`ID` = 1)
                    IS NULL, NULL, IF(
                        (`ID` = 1), CAST(STRUCT(1, 'z') AS STRUCT<a INT64, b STRING>), NULL)).`A`,
                IF(
                    (`ID` = 1)
                    IS NULL, NULL, IF(
                        (`ID` = 1), CAST(STRUCT(1, 'z') AS STRUCT<a INT64, b STRING>), NULL)).`B`
            )
            as STRUCT<a INT64, c STRING>) AS `Y`,
        `ID`
    FROM CTE_2KJMAB3J_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `X`,
    `Y`
FROM CTE_2KJMAB3J_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
