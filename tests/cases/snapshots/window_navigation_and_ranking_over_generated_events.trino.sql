/* START_OF_QUERY reference: default */
WITH
CTE_SH1HGXUR_0 AS (
    (
        SELECT t2."I",
            t2."U",
            t2."TS",
            t2."AMOUNT"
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
CTE_SH1HGXUR_1 AS (
    SELECT CAST("AMOUNT" AS BIGINT) AS "AMOUNT",
        CAST("I" AS BIGINT) AS "I",
        CAST("TS" AS TIMESTAMP(6)) AS "TS",
        CAST("U" AS BIGINT) AS "U"
    FROM CTE_SH1HGXUR_0
),
CTE_SH1HGXUR_2 AS (
    SELECT CAST(CUME_DIST() OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST) AS DOUBLE) AS "CD",
        CAST(DENSE_RANK() OVER (PARTITION BY "U" ORDER BY "TS" DESC NULLS FIRST) AS BIGINT) AS "DRK",
        CAST(FIRST_VALUE("AMOUNT") OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST) AS BIGINT) AS "FIRST_AMOUNT",
        CAST(LAST_VALUE("AMOUNT") OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS BIGINT) AS "LAST_AMOUNT",
        CAST(LEAD("AMOUNT", 2, -1) OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST) AS BIGINT) AS "NEXT2",
        CAST(PERCENT_RANK() OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST) AS DOUBLE) AS "PR",
        CAST(LAG("AMOUNT") OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST) AS BIGINT) AS "PREV",
        CAST(NTILE(4) OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST) AS BIGINT) AS "QUARTILE",
        CAST(RANK() OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST) AS BIGINT) AS "RK",
        CAST(ROW_NUMBER() OVER (PARTITION BY "U" ORDER BY "TS" DESC NULLS LAST, "I" ASC NULLS LAST) AS BIGINT) AS "RN",
        CAST(NTH_VALUE("AMOUNT", 3) OVER (PARTITION BY "U" ORDER BY "TS" ASC NULLS LAST, "I" ASC NULLS LAST ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS BIGINT) AS "THIRD",
        "I"
    FROM CTE_SH1HGXUR_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "I",
    "PREV",
    "NEXT2",
    "RN",
    "RK",
    "DRK",
    "FIRST_AMOUNT",
    "LAST_AMOUNT",
    "THIRD",
    "QUARTILE",
    "PR",
    "CD"
FROM CTE_SH1HGXUR_2
/* END_OF_QUERY reference: default */
