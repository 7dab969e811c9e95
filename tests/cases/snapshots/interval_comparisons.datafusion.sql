/* START_OF_QUERY reference: default */
WITH
CTE_NR82U78A_0 AS (
    SELECT (date_part('epoch', (CAST(TIMESTAMP '2024-01-03 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' AS INTERVAL)) - (INTERVAL '1 DAYS')) > 0) AS "A",
        (date_part('epoch', (CAST(CAST(DATE '2024-01-03' AS TIMESTAMP) - CAST(DATE '2024-01-01' AS TIMESTAMP) AS INTERVAL)) - (INTERVAL '2 DAYS')) = 0) AS "B",
        (date_part('epoch', (INTERVAL '1 DAYS') - (INTERVAL '25 HOURS')) < 0) AS "C",
        (date_part('epoch', (INTERVAL '1 DAYS') - (INTERVAL '24 HOURS')) = 0) AS "D",
        (date_part('epoch', (INTERVAL '1 DAYS') - (INTERVAL '1440 MINUTES')) != 0) AS "E",
        (date_part('epoch', (INTERVAL '1 MONTHS') - (INTERVAL '30 DAYS')) >= 0) AS "F",
        (date_part('epoch', (INTERVAL '1 MONTHS') - (INTERVAL '30 DAYS 1 SECONDS')) < 0) AS "G",
        (date_part('epoch', (INTERVAL '1 YEARS') - (INTERVAL '360 DAYS')) > 0) AS "H",
        (((date_part('epoch', (INTERVAL '36 HOURS') - (INTERVAL '1 DAYS')) >= 0) AND (date_part('epoch', (INTERVAL '36 HOURS') - (INTERVAL '2 DAYS')) <= 0))) AS "I",
        (NOT ((date_part('epoch', (INTERVAL '36 HOURS') - (INTERVAL '1 DAYS')) >= 0) AND (date_part('epoch', (INTERVAL '36 HOURS') - (INTERVAL '2 DAYS')) <= 0))) AS "J",
        (date_part('epoch', (INTERVAL '2 SECONDS') - (INTERVAL '2000 MILLISECONDS')) <= 0) AS "K"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K"
FROM CTE_NR82U78A_0
/* END_OF_QUERY reference: default */
