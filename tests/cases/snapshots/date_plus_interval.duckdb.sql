/* START_OF_QUERY reference: default */
WITH
CTE_9ZXT8YA4_0 AS (
    SELECT (CAST(DATE '2024-03-10' + INTERVAL '0 years 0 months 0 days 12:0:0.0' AS TIMESTAMP) = TIMESTAMP '2024-03-10 12:00:00') AS "A",
        (
            CAST(DATE '2024-03-10' - INTERVAL '0 years 0 months 0 days 1:0:0.0' AS TIMESTAMP)
            = TIMESTAMP '2024-03-09 23:00:00') AS "B",
        (CAST(INTERVAL '0 years 0 months 0 days 0 hours 90 minutes 0 seconds 0 milliseconds 0 microseconds' + DATE '2024-03-10' AS TIMESTAMP) = TIMESTAMP '2024-03-10 01:30:00') AS "C",
        (CAST(DATE '2024-03-10' + INTERVAL '0 years 1 months 1 days 6:0:0.0' AS TIMESTAMP) = TIMESTAMP '2024-04-11 06:00:00') AS "D",
        (
            CAST(DATE '2024-03-10' - INTERVAL '1 years 0 months 0 days 0:0:30.0' AS TIMESTAMP)
            = TIMESTAMP '2023-03-09 23:59:30') AS "E"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "E"
FROM CTE_9ZXT8YA4_0
/* END_OF_QUERY reference: default */
