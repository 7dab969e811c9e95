/* START_OF_QUERY reference: default */
WITH
CTE_NR82U78A_0 AS (
    SELECT (CAST(TIMESTAMP '2024-01-03 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' AS INTERVAL) > (INTERVAL 1 DAY)) AS `A`,
        (CAST(DATE '2024-01-03' - DATE '2024-01-01' AS INTERVAL) = (INTERVAL 2 DAY)) AS `B`,
        ((INTERVAL 1 DAY) < (INTERVAL 25 HOUR)) AS `C`,
        ((INTERVAL 1 DAY) = (INTERVAL 24 HOUR)) AS `D`,
        ((INTERVAL 1 DAY) != (INTERVAL 1440 MINUTE)) AS `E`,
        ((INTERVAL 1 MONTH) >= (INTERVAL 30 DAY)) AS `F`,
        ((INTERVAL 1 MONTH) < (INTERVAL 30 DAY + INTERVAL '1.0' SECOND)) AS `G`,
        ((INTERVAL 1 YEAR) > (INTERVAL 360 DAY)) AS `H`,
        ((INTERVAL 36 HOUR) BETWEEN (INTERVAL 1 DAY) AND (INTERVAL 2 DAY)) AS `I`,
        ((INTERVAL 36 HOUR) NOT BETWEEN (INTERVAL 1 DAY) AND (INTERVAL 2 DAY)) AS `J`,
        ((INTERVAL '2.0' SECOND) <= (INTERVAL '2.0' SECOND)) AS `K`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `C`,
    `D`,
    `E`,
    `F`,
    `G`,
    `H`,
    `I`,
    `J`,
    `K`
FROM CTE_NR82U78A_0
/* END_OF_QUERY reference: default */
