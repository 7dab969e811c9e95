/* START_OF_QUERY reference: default */
WITH
CTE_5GPDHBC2_0 AS (
    (
        SELECT t2.`K`,
            t2.`L`,
            t2.`O`
        FROM (
            SELECT AS STRUCT `A__B` AS `K`,
                `ORDER` AS `L`,
                `FROM` AS `O`
            FROM UNNEST(CAST([STRUCT('1', 'x', '10'), STRUCT('2', 'y', '20')] AS ARRAY<STRUCT<`A__B` INT64, `ORDER` STRING, `FROM` INT64>>))
        ) AS t2
    )
),
CTE_5GPDHBC2_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`L` AS STRING) AS `L`,
        CAST(`O` AS INT64) AS `O`
    FROM CTE_5GPDHBC2_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `L`,
    `O`
FROM CTE_5GPDHBC2_1
ORDER BY `K`
/* END_OF_QUERY reference: default */
