/* START_OF_QUERY reference: default */
WITH
CTE_2X9ZCZ6F_0 AS (
    SELECT
    /*  */
    `source_UNNAMED_2TTB29N7`.`N` AS `N`,
        `source_UNNAMED_2TTB29N7`.`C` AS `C`,
        `source_O_QUERY`.`final_row` AS `O`
    FROM (
        SELECT 1
    ) `source_CONSTANTS`
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_XHGFQKDT_0 AS (
            (
                SELECT field_1 as `N`,
                    field_2 as `C`
                FROM (
                    SELECT *
                    FROM UNNEST(
                        CAST(ARRAY[CAST(STRUCT(1, 'x') AS STRUCT<field_1 INT64, field_2 STRING>), CAST(STRUCT(1, 'y') AS STRUCT<field_1 INT64, field_2 STRING>), CAST(STRUCT(2, 'y') AS STRUCT<field_1 INT64, field_2 STRING>), CAST(STRUCT(3, 'x') AS STRUCT<field_1 INT64, field_2 STRING>)] AS ARRAY<STRUCT<field_1 INT64, field_2 STRING>>)
                    )
                )
            )
        ),
        CTE_XHGFQKDT_1 AS (
            SELECT CAST(`C` AS STRING) AS `C`,
                CAST(`N` AS INT64) AS `N`
            FROM CTE_XHGFQKDT_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT `N`,
            `C`
        FROM CTE_XHGFQKDT_1
        /* END_OF_QUERY reference: rewrite_table */
        ) `source_UNNAMED_2TTB29N7`
    LEFT JOIN (
        SELECT AS STRUCT *,
            STRUCT(`a__b`, `x__y`, w) AS final_row
        FROM (
            SELECT AS STRUCT `A__B`,
                `ORDER` AS `X__Y`,
                W
            FROM UNNEST(CAST([STRUCT('1', 'x', 'p'), STRUCT('2', 'x', 'q'), STRUCT('2', 'y', 's')] AS ARRAY<STRUCT<`A__B` INT64, `ORDER` STRING, W STRING>>))
        )
    ) `source_O_QUERY` ON `source_O_QUERY`.`A__B`=`source_UNNAMED_2TTB29N7`.`N` AND `source_O_QUERY`.`X__Y`=`source_UNNAMED_2TTB29N7`.`C`
),
CTE_2X9ZCZ6F_1 AS (
    SELECT CAST(`C` AS STRING) AS `C`,
        CAST(`N` AS INT64) AS `N`,
        CAST(`O` AS STRUCT<`a__b` INT64, `x__y` STRING, w STRING>) AS `O`
    FROM CTE_2X9ZCZ6F_0
),
CTE_2X9ZCZ6F_2 AS (
    SELECT `C` AS `CC`,
        `N` AS `NN`,
        CAST(
            `O`.`W`
            as STRING) AS `WW`
    FROM CTE_2X9ZCZ6F_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `NN`,
    `CC`,
    `WW`
FROM CTE_2X9ZCZ6F_2
ORDER BY `NN`,
    `CC`
    /* END_OF_QUERY reference: default */
