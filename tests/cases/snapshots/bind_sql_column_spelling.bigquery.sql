/* START_OF_QUERY reference: default */
WITH
CTE_2WWFNJHZ_0 AS (
    (
        SELECT t2.`K`,
            t2.`C`
        FROM (
            SELECT V AS K,
                W C
            FROM (
                VALUES (1, 'x'),
                    (2, 'y')
            ) AS T(V, W)
        ) AS t2
    )
),
CTE_2WWFNJHZ_1 AS (
    SELECT CAST(`C` AS STRING) AS `C`,
        CAST(`K` AS INT64) AS `K`
    FROM CTE_2WWFNJHZ_0
),
CTE_2WWFNJHZ_2 AS (
    SELECT `C` AS `CC`,
        CAST(`K` + 1 AS INT64) AS `N`
    FROM CTE_2WWFNJHZ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `CC`
FROM CTE_2WWFNJHZ_2
/* END_OF_QUERY reference: default */
