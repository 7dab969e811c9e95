/* START_OF_QUERY reference: default */
WITH
CTE_CAJMSPZ7_0 AS (
    (
        SELECT t2."I",
            t2."STARTED",
            t2."ENDED",
            t2."PAYLOAD"
        FROM (
            SELECT I,
                CAST('2024-01-01' AS TIMESTAMP) + CAST(CAST(I * 37 AS VARCHAR) || ' minutes' AS INTERVAL) AS STARTED,
                CAST('2024-01-01' AS TIMESTAMP) + CAST(CAST(I * 37 + (I * 53) % 5000 AS VARCHAR) || ' minutes' AS INTERVAL) AS ENDED,
                '{"city": "c' || CAST(I % 7 AS VARCHAR) || '", "n": ' || CAST(I AS VARCHAR) || '}' AS PAYLOAD
            FROM (
                SELECT A.D + 10 * B.D + 100 * C.D + 1000 * E.D AS I
                FROM (
                    VALUES (0),
                        (1),
                        (2),
                        (3),
                        (4),
                        (5),
                        (6),
                        (7),
                        (8),
                        (9)
                ) AS A(D)
                CROSS JOIN (
                    VALUES (0),
                        (1),
                        (2),
                        (3),
                        (4),
                        (5),
                        (6),
                        (7),
                        (8),
                        (9)
                ) AS B(D)
                CROSS JOIN (
                    VALUES (0),
                        (1),
                        (2),
                        (3),
                        (4),
                        (5),
                        (6),
                        (7),
                        (8),
                        (9)
                ) AS C(D)
                CROSS JOIN (
                    VALUES (0),
                        (1),
                        (2)
                ) AS E(D)
            ) AS N
        ) AS t2
    )
),
CTE_CAJMSPZ7_1 AS (
    SELECT CAST("ENDED" AS TIMESTAMP) AS "ENDED",
        CAST("I" AS BIGINT) AS "I",
        CAST("PAYLOAD" AS VARCHAR) AS "PAYLOAD",
        CAST("STARTED" AS TIMESTAMP) AS "STARTED"
    FROM CTE_CAJMSPZ7_0
),
CTE_CAJMSPZ7_2 AS (
    SELECT JSON_EXTRACT_STRING("PAYLOAD"::JSON, '$.city') AS "CITY",
        DATE_SUB('day', "STARTED", "ENDED") AS "GAP_DAYS",
        md5(CAST(CAST("I" * 7919 AS BIGINT) AS VARCHAR)) AS "HASHED",
        DATE_TRUNC('month', "STARTED") AS "MONTH_START",
        DATE_ADD("STARTED", (
            CAST(MOD("I", 50) - 25 AS BIGINT)
        ) * INTERVAL 1 HOUR) AS "SHIFTED",
        EXTRACT(ISODOW FROM "STARTED") AS "WEEKDAY",
        "I"
    FROM CTE_CAJMSPZ7_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "I",
    "GAP_DAYS",
    "SHIFTED",
    "MONTH_START",
    "WEEKDAY",
    "HASHED",
    "CITY"
FROM CTE_CAJMSPZ7_2
/* END_OF_QUERY reference: default */
