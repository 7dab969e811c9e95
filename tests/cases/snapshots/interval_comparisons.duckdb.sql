/* START_OF_QUERY reference: default */
WITH
CTE_NR82U78A_0 AS (
    SELECT (
        CAST(TIMESTAMP '2024-01-03 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' AS INTERVAL)
        > INTERVAL '0 years 0 months 1 days 0:0:0.0') AS "A",
        (
            INTERVAL (DATE '2024-01-03' - DATE '2024-01-01') DAY
            = INTERVAL '0 years 0 months 2 days 0:0:0.0') AS "B",
        (INTERVAL '0 years 0 months 1 days 0:0:0.0' < INTERVAL '0 years 0 months 0 days 25:0:0.0') AS "C",
        (INTERVAL '0 years 0 months 1 days 0:0:0.0' = INTERVAL '0 years 0 months 0 days 24:0:0.0') AS "D",
        (INTERVAL '0 years 0 months 1 days 0:0:0.0' != INTERVAL '0 years 0 months 0 days 0 hours 1440 minutes 0 seconds 0 milliseconds 0 microseconds') AS "E",
        (INTERVAL '0 years 1 months 0 days 0:0:0.0' >= INTERVAL '0 years 0 months 30 days 0:0:0.0') AS "F",
        (INTERVAL '0 years 1 months 0 days 0:0:0.0' < INTERVAL '0 years 0 months 30 days 0:0:1.0') AS "G",
        (INTERVAL '1 years 0 months 0 days 0:0:0.0' > INTERVAL '0 years 0 months 360 days 0:0:0.0') AS "H",
        (INTERVAL '0 years 0 months 0 days 36:0:0.0' BETWEEN INTERVAL '0 years 0 months 1 days 0:0:0.0' AND INTERVAL '0 years 0 months 2 days 0:0:0.0') AS "I",
        (INTERVAL '0 years 0 months 0 days 36:0:0.0' NOT BETWEEN INTERVAL '0 years 0 months 1 days 0:0:0.0' AND INTERVAL '0 years 0 months 2 days 0:0:0.0') AS "J",
        (INTERVAL '0 years 0 months 0 days 0:0:2.0' <= INTERVAL '0 years 0 months 0 days 0:0:2.0') AS "K"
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
