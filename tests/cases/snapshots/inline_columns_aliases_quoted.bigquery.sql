/* START_OF_QUERY reference: default */
WITH
CTE_2C811GUX_0 AS (
    SELECT
    /*  */
    `source_UNNAMED_PC4PY98E`.`C` AS `C`,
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
        ) `source_UNNAMED_PC4PY98E`
    LEFT JOIN (
        SELECT AS STRUCT *,
            STRUCT(`a__b`, `x__y`) AS final_row
        FROM (
            SELECT AS STRUCT `A__B`,
                `ORDER` AS `X__Y`
            FROM UNNEST(CAST([STRUCT('1', 'x'), STRUCT('2', 'y')] AS ARRAY<STRUCT<`A__B` INT64, `ORDER` STRING>>))
        )
    ) `source_O_QUERY` ON `source_O_QUERY`.`X__Y`=`source_UNNAMED_PC4PY98E`.`C`
),
CTE_2C811GUX_1 AS (
    SELECT CAST(`C` AS STRING) AS `C`,
        CAST(`O` AS STRUCT<`a__b` INT64, `x__y` STRING>) AS `O`
    FROM CTE_2C811GUX_0
),
CTE_2C811GUX_2 AS (
    SELECT `C` AS `CC`,
        CAST(
            `O`.`A__B`
            as INT64) AS `VV`,
        CAST(
            `O`.`X__Y`
            as STRING) AS `WW`
    FROM CTE_2C811GUX_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `CC`,
    `VV`,
    `WW`
FROM CTE_2C811GUX_2
ORDER BY `CC`
/* END_OF_QUERY reference: default */
