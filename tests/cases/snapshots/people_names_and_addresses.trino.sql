/* START_OF_QUERY reference: default */
WITH
CTE_23XMPVPG_0 AS (
    (
        SELECT t2."ID",
            t2."NAME",
            t2."EMAIL"
        FROM (
            SELECT N * 10 + A AS ID,
                NAME,
                EMAIL
            FROM (
                VALUES (1, 'Ana María López'),
                    (2, 'björn ÅSTRÖM'),
                    (3, 'José'),
                    (4, 'Jürgen Groß'),
                    (5, ''),
                    (6, CAST(NULL AS VARCHAR)),
                    (7, 'Zoë Kravitz-Ng'),
                    (8, 'ÉMILE zola')
            ) AS NAMES(N, NAME)
            CROSS JOIN (
                VALUES (1, 'Ana.Lopez@Example.COM'),
                    (2, ' bjorn@Mail.SE '),
                    (3, 'josé+news@Correo.es'),
                    (4, 'jürgen@Straße.de'),
                    (5, ''),
                    (6, CAST(NULL AS VARCHAR)),
                    (7, 'not an address')
            ) AS ADDRESSES(A, EMAIL)
        ) AS t2
    )
),
CTE_23XMPVPG_1 AS (
    SELECT CAST("EMAIL" AS VARCHAR) AS "EMAIL",
        CAST("ID" AS BIGINT) AS "ID",
        CAST("NAME" AS VARCHAR) AS "NAME"
    FROM CTE_23XMPVPG_0
),
CTE_23XMPVPG_2 AS (
    SELECT LPAD(UPPER(REPLACE(SUBSTR("NAME", 1, 3), 'ß', 'SS')), 5, '*') AS "CODE",
        LOWER(CASE
            WHEN TRIM("EMAIL") IS NOT NULL AND '@' IS NOT NULL AND 2 IS NOT NULL THEN COALESCE(SPLIT_PART(TRIM("EMAIL"), '@', 2), '')
        END) AS "DOMAIN",
        UPPER(REPLACE(ARRAY_JOIN(ARRAY[SUBSTR("NAME", 1, 1), SUBSTR(CASE
            WHEN "NAME" IS NOT NULL AND ' ' IS NOT NULL AND 2 IS NOT NULL THEN COALESCE(SPLIT_PART("NAME", ' ', 2), '')
        END, 1, 1)], ''), 'ß', 'SS')) AS "INITIALS",
        CASE
            WHEN LOWER("EMAIL") IS NOT NULL AND '^([^@+]+)[^@]*@' IS NOT NULL THEN COALESCE(REGEXP_EXTRACT(LOWER("EMAIL"), '^([^@+]+)[^@]*@', 1), '')
        END AS "MAILBOX",
        "ID",
        "NAME"
    FROM CTE_23XMPVPG_1
),
CTE_23XMPVPG_3 AS (
    SELECT LEVENSHTEIN_DISTANCE(LOWER(CASE
        WHEN "NAME" IS NOT NULL AND ' ' IS NOT NULL AND 1 IS NOT NULL THEN COALESCE(SPLIT_PART("NAME", ' ', 1), '')
    END), "MAILBOX") AS "DISTANCE",
        "CODE",
        "DOMAIN",
        "ID",
        "INITIALS",
        "MAILBOX"
    FROM CTE_23XMPVPG_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "DOMAIN",
    "INITIALS",
    "MAILBOX",
    "CODE",
    "DISTANCE"
FROM CTE_23XMPVPG_3
/* END_OF_QUERY reference: default */
