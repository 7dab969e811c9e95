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
        LOWER(SPLIT_PART(TRIM("EMAIL", ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13)), '@', 2)) AS "DOMAIN",
        UPPER(REPLACE(concat(SUBSTR("NAME", 1, 1), SUBSTR(SPLIT_PART("NAME", ' ', 2), 1, 1)), 'ß', 'SS')) AS "INITIALS",
        regexp_extract(LOWER("EMAIL"), '^([^@+]+)[^@]*@', 1) AS "MAILBOX",
        "ID",
        "NAME"
    FROM CTE_23XMPVPG_1
),
CTE_23XMPVPG_3 AS (
    SELECT CASE
        WHEN strlen(LOWER(SPLIT_PART("NAME", ' ', 1))) = length(LOWER(SPLIT_PART("NAME", ' ', 1))) AND strlen("MAILBOX") = length("MAILBOX") THEN LEVENSHTEIN(LOWER(SPLIT_PART("NAME", ' ', 1)), "MAILBOX")
        ELSE list_reduce(list_transform(range(1, length(LOWER(SPLIT_PART("NAME", ' ', 1))) + 1), vl_i -> [vl_i]), (vl_prev, vl_ri) -> list_reduce(list_transform(range(1, length("MAILBOX") + 1), vl_j -> [vl_j]), (vl_row, vl_rj) -> list_append(vl_row, least(vl_prev[vl_rj[1] + 1] + 1, vl_row[vl_rj[1]] + 1, vl_prev[vl_rj[1]] + CASE
            WHEN substr(LOWER(SPLIT_PART("NAME", ' ', 1)), vl_ri[1], 1) = substr("MAILBOX", vl_rj[1], 1) THEN 0
            ELSE 1
        END)), vl_ri), range(0, length("MAILBOX") + 1))[-1]
    END AS "DISTANCE",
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
