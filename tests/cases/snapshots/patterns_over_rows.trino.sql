/* START_OF_QUERY reference: default */
WITH
CTE_22XWSV99_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, '2024-01-15 and 2025-02-16') AS ROW(id BIGINT, note VARCHAR)), CAST(ROW(2, 'no date') AS ROW(id BIGINT, note VARCHAR)), CAST(ROW(3, CAST(NULL AS VARCHAR)) AS ROW(id BIGINT, note VARCHAR))] AS ARRAY(ROW(id BIGINT, note VARCHAR)))
        ) AS t1("ID", "NOTE")
    )
),
CTE_22XWSV99_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("NOTE" AS VARCHAR) AS "NOTE"
    FROM CTE_22XWSV99_0
),
CTE_22XWSV99_2 AS (
    SELECT COALESCE(REGEXP_LIKE("NOTE", '\d{4}-\d{2}-\d{2}'), FALSE) AS "DATED",
        REGEXP_REPLACE("NOTE", '(\d{4})-(\d{2})-(\d{2})', REGEXP_REPLACE('\3.\2.\1', '\\(\d)(\d*)|\\(\\)|(\$)', vl_groups -> CASE
            WHEN vl_groups[1] IS NOT NULL THEN '$' || vl_groups[1] || REGEXP_REPLACE(vl_groups[2], '(\d)', '\\$1')
            WHEN vl_groups[3] IS NOT NULL THEN '\\'
            ELSE '\$'
        END)) AS "EUROPEAN",
        CONCAT_WS('|', ARRAY[CASE
            WHEN "NOTE" IS NOT NULL AND ' ' IS NOT NULL AND 1 IS NOT NULL THEN COALESCE(SPLIT_PART("NOTE", ' ', 1), '')
        END, CASE
            WHEN "NOTE" IS NOT NULL AND ' ' IS NOT NULL AND 3 IS NOT NULL THEN COALESCE(SPLIT_PART("NOTE", ' ', 3), '')
        END]) AS "JOINED",
        CASE
            WHEN "NOTE" IS NOT NULL AND '\d{4}-\d{2}' IS NOT NULL THEN COALESCE(REGEXP_EXTRACT("NOTE", '\d{4}-\d{2}'), '')
        END AS "MONTH",
        CASE
            WHEN '\2/\3/\1' IS NULL THEN NULL
            WHEN REGEXP_POSITION("NOTE", '(\d{4})-(\d{2})-(\d{2})') < 0 THEN "NOTE"
            ELSE SUBSTR("NOTE", 1, REGEXP_POSITION("NOTE", '(\d{4})-(\d{2})-(\d{2})') - 1) || REGEXP_REPLACE(SUBSTR("NOTE", REGEXP_POSITION("NOTE", '(\d{4})-(\d{2})-(\d{2})')), '^(?:' || '(\d{4})-(\d{2})-(\d{2})' || ')', REGEXP_REPLACE('\2/\3/\1', '\\(\d)(\d*)|\\(\\)|(\$)', vl_groups -> CASE
                WHEN vl_groups[1] IS NOT NULL THEN '$' || vl_groups[1] || REGEXP_REPLACE(vl_groups[2], '(\d)', '\\$1')
                WHEN vl_groups[3] IS NOT NULL THEN '\\'
                ELSE '\$'
            END))
        END AS "US_FIRST",
        "ID"
    FROM CTE_22XWSV99_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "DATED",
    "US_FIRST",
    "EUROPEAN",
    "MONTH",
    "JOINED"
FROM CTE_22XWSV99_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
