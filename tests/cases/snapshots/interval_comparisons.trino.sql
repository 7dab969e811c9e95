/* START_OF_QUERY reference: default */
WITH
CTE_NR82U78A_0 AS (
    SELECT (CAST(TIMESTAMP '2024-01-03 00:00:00' - TIMESTAMP '2024-01-01 00:00:00' AS INTERVAL) > (
        INTERVAL '1 0:0:0.0' DAY TO SECOND
    )) AS "A",
        (CAST(DATE '2024-01-03' - DATE '2024-01-01' AS INTERVAL) = (
            INTERVAL '2 0:0:0.0' DAY TO SECOND
        )) AS "B",
        ((
            INTERVAL '1 0:0:0.0' DAY TO SECOND
        ) < (
            INTERVAL '0 25:0:0.0' DAY TO SECOND
        )) AS "C",
        ((
            INTERVAL '1 0:0:0.0' DAY TO SECOND
        ) = (
            INTERVAL '0 24:0:0.0' DAY TO SECOND
        )) AS "D",
        ((
            INTERVAL '1 0:0:0.0' DAY TO SECOND
        ) != (
            INTERVAL '0 0:1440:0.0' DAY TO SECOND
        )) AS "E",
        ((
            INTERVAL '0-1' YEAR TO MONTH
        ) >= (
            INTERVAL '30 0:0:0.0' DAY TO SECOND
        )) AS "F",
        ((
            INTERVAL '0-1' YEAR TO MONTH
        ) < (
            INTERVAL '30 0:0:1.0' DAY TO SECOND
        )) AS "G",
        ((
            INTERVAL '1-0' YEAR TO MONTH
        ) > (
            INTERVAL '360 0:0:0.0' DAY TO SECOND
        )) AS "H",
        ((
            INTERVAL '0 36:0:0.0' DAY TO SECOND
        ) BETWEEN (
            INTERVAL '1 0:0:0.0' DAY TO SECOND
        ) AND (
            INTERVAL '2 0:0:0.0' DAY TO SECOND
        )) AS "I",
        ((
            INTERVAL '0 36:0:0.0' DAY TO SECOND
        ) NOT BETWEEN (
            INTERVAL '1 0:0:0.0' DAY TO SECOND
        ) AND (
            INTERVAL '2 0:0:0.0' DAY TO SECOND
        )) AS "J",
        ((
            INTERVAL '0 0:0:2.0' DAY TO SECOND
        ) <= (
            INTERVAL '0 0:0:2.0' DAY TO SECOND
        )) AS "K"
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
