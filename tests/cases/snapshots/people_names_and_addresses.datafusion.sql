/* START_OF_QUERY reference: default */
WITH
CTE_23XMPVPG_0 AS (
    (
        SELECT t2."id" AS "ID",
            t2."name" AS "NAME",
            t2."email" AS "EMAIL"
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
    SELECT LPAD(UPPER(REPLACE(SUBSTR("NAME", CASE
        WHEN 1 < 0 THEN LENGTH("NAME") + 1 + 1
        ELSE 1
    END, 3), 'ß', 'SS')), 5, '*') AS "CODE",
        LOWER(SPLIT_PART(TRIM("EMAIL", ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13)), '@', 2)) AS "DOMAIN",
        UPPER(REPLACE(ARRAY_TO_STRING(ARRAY[SUBSTR("NAME", CASE
            WHEN 1 < 0 THEN LENGTH("NAME") + 1 + 1
            ELSE 1
        END, 1), SUBSTR(SPLIT_PART("NAME", ' ', 2), CASE
            WHEN 1 < 0 THEN LENGTH(SPLIT_PART("NAME", ' ', 2)) + 1 + 1
            ELSE 1
        END, 1)], ''), 'ß', 'SS')) AS "INITIALS",
        CASE
            WHEN LOWER("EMAIL") IS NULL OR '^([^@+]+)[^@]*@' IS NULL THEN NULL
            WHEN regexp_like(LOWER("EMAIL"), '^([^@+]+)[^@]*@') THEN regexp_replace(LOWER("EMAIL"), concat('^(?s:.*?)(', '^([^@+]+)[^@]*@', ')(?s:.*)$'), concat('${', CAST(1 + 1 AS VARCHAR), '}'))
            ELSE ''
        END AS "MAILBOX",
        "ID",
        "NAME"
    FROM CTE_23XMPVPG_1
),
CTE_23XMPVPG_3 AS (
    SELECT LEVENSHTEIN(LOWER(SPLIT_PART("NAME", ' ', 1)), "MAILBOX") AS "DISTANCE",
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
