/* START_OF_QUERY reference: default */
WITH
CTE_25EPUVPQ_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[0, 5, CAST(NULL AS INT64)] AS ARRAY<INT64>)
        ) AS `X`
    )
),
CTE_25EPUVPQ_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`
    FROM CTE_25EPUVPQ_0
),
CTE_25EPUVPQ_2 AS (
    SELECT IF(
        (`X` = 0)
        IS NULL, NULL, IF(
            (`X` = 0), FALSE,
            (
                CAST(ROUND(CAST(10 AS FLOAT64) / CAST(`X` AS FLOAT64)) AS INT64)
                > 1)
        )) AS `B`,
        IF(
            (`X` = 0)
            IS NULL, NULL, IF(
                (`X` = 0), 0,
                CAST(ROUND(CAST(10 AS FLOAT64) / CAST(`X` AS FLOAT64)) AS INT64)
            )) AS `N`,
        IF(
            (`X` != 0)
            IS NULL, NULL, IF(
                (`X` != 0),
                (
                    CAST(ROUND(CAST(10 AS FLOAT64) / CAST(`X` AS FLOAT64)) AS INT64)
                    > 1), NULL)) AS `T`,
        IF(
            (`X` != 0)
            IS NULL, NULL, IF(
                (`X` != 0), TRUE, NULL)) AS `U`,
        `X`
    FROM CTE_25EPUVPQ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `B`,
    `N`,
    `T`,
    `U`
FROM CTE_25EPUVPQ_2
ORDER BY `X` NULLS LAST
/* END_OF_QUERY reference: default */
