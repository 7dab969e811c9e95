/* START_OF_QUERY reference: default */
WITH
CTE_4CPUA8V4_0 AS (
    SELECT
    /*  */
    `source_UNNAMED_295Z5GKJ`.`C` AS `C`,
        `source_O_QUERY`.`final_row` AS `O`
    FROM (
        SELECT 1
    ) `source_CONSTANTS`
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_UT4S4BZ7_0 AS (
            (
                SELECT *
                FROM UNNEST(
                    CAST(ARRAY['x', 'z'] AS ARRAY<STRING>)
                ) AS `C`
            )
        ),
        CTE_UT4S4BZ7_1 AS (
            SELECT CAST(`C` AS STRING) AS `C`
            FROM CTE_UT4S4BZ7_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT `C`
        FROM CTE_UT4S4BZ7_1
        /* END_OF_QUERY reference: rewrite_table */
        ) `source_UNNAMED_295Z5GKJ`
    LEFT JOIN (
        SELECT AS STRUCT *,
            STRUCT(n, k) AS final_row
        FROM (
            SELECT AS STRUCT N,
                K
            FROM UNNEST(CAST([STRUCT('1', 'x'), STRUCT('2', 'y')] AS ARRAY<STRUCT<N INT64, K STRING>>))
        )
    ) `source_O_QUERY` ON `source_O_QUERY`.K=`source_UNNAMED_295Z5GKJ`.`C`
),
CTE_4CPUA8V4_1 AS (
    SELECT CAST(`C` AS STRING) AS `C`,
        CAST(`O` AS STRUCT<n INT64, k STRING>) AS `O`
    FROM CTE_4CPUA8V4_0
),
CTE_4CPUA8V4_2 AS (
    SELECT `C` AS `CC`,
        CAST(
            `O`.`K`
            as STRING) AS `KK`,
        CAST(
            `O`.`N`
            as INT64) AS `VV`
    FROM CTE_4CPUA8V4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `CC`,
    `VV`,
    `KK`
FROM CTE_4CPUA8V4_2
ORDER BY `CC`
/* END_OF_QUERY reference: default */
