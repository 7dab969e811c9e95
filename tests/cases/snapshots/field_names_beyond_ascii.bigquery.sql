/* START_OF_QUERY reference: default */
WITH
CTE_NMNXSAWB_0 AS (
    SELECT CAST(STRUCT(1, 'x', 3) AS STRUCT<`é中` INT64, `ünï` STRING, plain INT64>) AS `R`
),
CTE_NMNXSAWB_1 AS (
    SELECT CAST(
        `R`.`é中`
        as INT64) AS `A`,
        CAST(
            `R`.`ünï`
            as STRING) AS `B`,
        CAST(
            `R`.`ünï`
            as STRING) AS `C`,
        CAST(
            `R`.`PLAIN`
            as INT64) AS `D`,
        `R` AS `WHOLE`
    FROM CTE_NMNXSAWB_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `C`,
    `D`,
    `WHOLE`
FROM CTE_NMNXSAWB_1
/* END_OF_QUERY reference: default */
