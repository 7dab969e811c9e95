/* START_OF_QUERY reference: default */
WITH
CTE_23XMPVPG_0 AS (
    (
        SELECT t2.`ID`,
            t2.`NAME`,
            t2.`EMAIL`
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
    SELECT CAST(`EMAIL` AS STRING) AS `EMAIL`,
        CAST(`ID` AS INT64) AS `ID`,
        CAST(`NAME` AS STRING) AS `NAME`
    FROM CTE_23XMPVPG_0
),
CTE_23XMPVPG_2 AS (
    SELECT LPAD(UPPER(REPLACE(SUBSTR(`NAME`, 1, 3), 'ß', 'SS')), 5, '*') AS `CODE`,
        LOWER(CASE
            WHEN TRIM(`EMAIL`) IS NOT NULL AND '@' IS NOT NULL AND 2 IS NOT NULL THEN COALESCE(SPLIT(TRIM(`EMAIL`), '@')[SAFE_ORDINAL(2)], '')
        END) AS `DOMAIN`,
        UPPER(REPLACE(ARRAY_TO_STRING(ARRAY[SUBSTR(`NAME`, 1, 1), SUBSTR(CASE
            WHEN `NAME` IS NOT NULL AND ' ' IS NOT NULL AND 2 IS NOT NULL THEN COALESCE(SPLIT(`NAME`, ' ')[SAFE_ORDINAL(2)], '')
        END, 1, 1)], ''), 'ß', 'SS')) AS `INITIALS`,
        CASE
            WHEN REGEXP_CONTAINS(LOWER(`EMAIL`), '^([^@+]+)[^@]*@') THEN REGEXP_REPLACE(LOWER(`EMAIL`), CONCAT('^(?s:.*?)(', '^([^@+]+)[^@]*@', ')(?s:.*)$'), CONCAT('\\', CAST(1 + 1 AS STRING)))
            WHEN LOWER(`EMAIL`) IS NOT NULL AND '^([^@+]+)[^@]*@' IS NOT NULL THEN ''
        END AS `MAILBOX`,
        `ID`,
        `NAME`
    FROM CTE_23XMPVPG_1
),
CTE_23XMPVPG_3 AS (
    SELECT EDIT_DISTANCE(LOWER(CASE
        WHEN `NAME` IS NOT NULL AND ' ' IS NOT NULL AND 1 IS NOT NULL THEN COALESCE(SPLIT(`NAME`, ' ')[SAFE_ORDINAL(1)], '')
    END), `MAILBOX`) AS `DISTANCE`,
        `CODE`,
        `DOMAIN`,
        `ID`,
        `INITIALS`,
        `MAILBOX`
    FROM CTE_23XMPVPG_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `DOMAIN`,
    `INITIALS`,
    `MAILBOX`,
    `CODE`,
    `DISTANCE`
FROM CTE_23XMPVPG_3
/* END_OF_QUERY reference: default */
