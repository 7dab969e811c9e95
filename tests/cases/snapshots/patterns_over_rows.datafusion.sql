/* START_OF_QUERY reference: default */
WITH
CTE_22XWSV99_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('id', 1, 'note', '2024-01-15 and 2025-02-16'), NAMED_STRUCT('id', 2, 'note', 'no date'), NAMED_STRUCT('id', 3, 'note', CAST(NULL AS VARCHAR))))) AS t1("ID", "NOTE")
    )
),
CTE_22XWSV99_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("NOTE" AS VARCHAR) AS "NOTE"
    FROM CTE_22XWSV99_0
),
CTE_22XWSV99_2 AS (
    SELECT regexp_match("NOTE", '\d{4}-\d{2}-\d{2}') IS NOT NULL AS "DATED",
        regexp_replace("NOTE", '(\d{4})-(\d{2})-(\d{2})', replace('\3.\2.\1', '$', '$$'), 'g') AS "EUROPEAN",
        ARRAY_TO_STRING(ARRAY[SPLIT_PART("NOTE", ' ', 1), SPLIT_PART("NOTE", ' ', 3)], '|') AS "JOINED",
        CASE
            WHEN "NOTE" IS NULL OR '\d{4}-\d{2}' IS NULL THEN NULL
            WHEN regexp_like("NOTE", '\d{4}-\d{2}') THEN regexp_replace("NOTE", concat('^(?s:.*?)(', '\d{4}-\d{2}', ')(?s:.*)$'), '${1}')
            ELSE ''
        END AS "MONTH",
        regexp_replace("NOTE", '(\d{4})-(\d{2})-(\d{2})', replace('\2/\3/\1', '$', '$$')) AS "US_FIRST",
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
