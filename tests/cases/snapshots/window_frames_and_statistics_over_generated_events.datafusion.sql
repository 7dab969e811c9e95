/* START_OF_QUERY reference: default */
WITH
CTE_294C6AVX_0 AS (
    (
        SELECT t2."i" AS "I",
            t2."u" AS "U",
            t2."ts" AS "TS",
            t2."h" AS "H",
            t2."amount" AS "AMOUNT"
        FROM (
            SELECT I,
                CASE
                    WHEN I >= 2990 THEN 1000 + I
                    ELSE I % 97
                END AS U,
                CASE
                    WHEN I % 101 = 0 THEN NULL
                    ELSE CAST('2024-01-01' AS TIMESTAMP) + CAST(CAST((I * 7) % 24 AS VARCHAR) || ' hours' AS INTERVAL)
                END AS TS,
                CASE
                    WHEN I % 101 = 0 THEN NULL
                    ELSE (I * 7) % 24
                END AS H,
                CASE
                    WHEN I % 13 = 0 THEN NULL
                    ELSE (I * 31) % 100
                END AS AMOUNT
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
CTE_294C6AVX_1 AS (
    SELECT CAST("AMOUNT" AS BIGINT) AS "AMOUNT",
        CAST("H" AS BIGINT) AS "H",
        CAST("I" AS BIGINT) AS "I",
        CAST("TS" AS TIMESTAMP) AS "TS",
        CAST("U" AS BIGINT) AS "U"
    FROM CTE_294C6AVX_0
),
CTE_294C6AVX_2 AS (
    SELECT CAST(CASE
        WHEN COUNT(CASE
            WHEN "AMOUNT" IS NOT NULL AND "H" IS NOT NULL THEN 1
        END) OVER (PARTITION BY "U") >= 2 THEN CASE
            WHEN MIN(CASE
                WHEN "AMOUNT" IS NOT NULL AND "H" IS NOT NULL THEN "H"
            END) OVER (PARTITION BY "U") < MAX(CASE
                WHEN "AMOUNT" IS NOT NULL AND "H" IS NOT NULL THEN "H"
            END) OVER (PARTITION BY "U") AND MIN(CASE
                WHEN "AMOUNT" IS NOT NULL AND "H" IS NOT NULL THEN "AMOUNT"
            END) OVER (PARTITION BY "U") < MAX(CASE
                WHEN "AMOUNT" IS NOT NULL AND "H" IS NOT NULL THEN "AMOUNT"
            END) OVER (PARTITION BY "U") THEN CORR("AMOUNT", "H") OVER (PARTITION BY "U")
        END
    END AS DOUBLE) AS "C",
        CAST(AVG(CAST("AMOUNT" AS DOUBLE)) OVER (PARTITION BY "U" ORDER BY "H" ASC NULLS LAST RANGE BETWEEN 3 PRECEDING AND CURRENT ROW) AS DOUBLE) AS "MOVING",
        CAST(SUM("AMOUNT") OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) AS BIGINT) AS "RUNNING",
        CAST(COUNT("AMOUNT") OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST ROWS UNBOUNDED PRECEDING) AS BIGINT) AS "SEEN",
        ("AMOUNT" > 80) AS "UNNAMED_FEATURE_DRYHB8",
        ("AMOUNT" % 10) AS "UNNAMED_FEATURE_VQB6EY",
        "H",
        "I",
        "U"
    FROM CTE_294C6AVX_1
),
CTE_294C6AVX_3 AS (
    SELECT CAST(COUNT(CASE
        WHEN "UNNAMED_FEATURE_DRYHB8" THEN 1
    END) OVER (PARTITION BY "U" ORDER BY "H" ASC NULLS LAST, "I" ASC NULLS LAST ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) AS BIGINT) AS "BIG",
        CAST(COUNT(DISTINCT "UNNAMED_FEATURE_VQB6EY") OVER (PARTITION BY "U") AS BIGINT) AS "DISTINCT_AMOUNTS",
        "C",
        "I",
        "MOVING",
        "RUNNING",
        "SEEN"
    FROM CTE_294C6AVX_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "I",
    "RUNNING",
    "MOVING",
    "SEEN",
    "BIG",
    "DISTINCT_AMOUNTS",
    "C"
FROM CTE_294C6AVX_3
/* END_OF_QUERY reference: default */
