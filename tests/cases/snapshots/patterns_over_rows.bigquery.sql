/* START_OF_QUERY reference: default */
WITH
CTE_22XWSV99_0 AS (
    (
        SELECT id as `ID`,
            note as `NOTE`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, '2024-01-15 and 2025-02-16') AS STRUCT<id INT64, note STRING>), CAST(STRUCT(2, 'no date') AS STRUCT<id INT64, note STRING>), CAST(STRUCT(3, CAST(NULL AS STRING)) AS STRUCT<id INT64, note STRING>)] AS ARRAY<STRUCT<id INT64, note STRING>>)
            )
        )
    )
),
CTE_22XWSV99_1 AS (
    SELECT CAST(`ID` AS INT64) AS `ID`,
        CAST(`NOTE` AS STRING) AS `NOTE`
    FROM CTE_22XWSV99_0
),
CTE_22XWSV99_2 AS (
    SELECT COALESCE(REGEXP_CONTAINS(`NOTE`, '\\d{4}-\\d{2}-\\d{2}'), FALSE) AS `DATED`,
        REGEXP_REPLACE(`NOTE`, '(\\d{4})-(\\d{2})-(\\d{2})', '\\3.\\2.\\1') AS `EUROPEAN`,
        ARRAY_TO_STRING(ARRAY[CASE
            WHEN `NOTE` IS NOT NULL AND ' ' IS NOT NULL AND 1 IS NOT NULL THEN COALESCE(SPLIT(`NOTE`, ' ')[SAFE_ORDINAL(1)], '')
        END, CASE
            WHEN `NOTE` IS NOT NULL AND ' ' IS NOT NULL AND 3 IS NOT NULL THEN COALESCE(SPLIT(`NOTE`, ' ')[SAFE_ORDINAL(3)], '')
        END], '|') AS `JOINED`,
        CASE
            WHEN REGEXP_CONTAINS(`NOTE`, '\\d{4}-\\d{2}') THEN REGEXP_REPLACE(`NOTE`, CONCAT('^(?s:.*?)(', '\\d{4}-\\d{2}', ')(?s:.*)$'), '\\1')
            WHEN `NOTE` IS NOT NULL AND '\\d{4}-\\d{2}' IS NOT NULL THEN ''
        END AS `MONTH`,
        CASE
            WHEN '\\2/\\3/\\1' IS NULL THEN NULL
            WHEN NOT REGEXP_CONTAINS(`NOTE`, '(\\d{4})-(\\d{2})-(\\d{2})') THEN `NOTE`
            ELSE CONCAT(REGEXP_REPLACE(`NOTE`, CONCAT('^((?s:.*?))(?:', '(\\d{4})-(\\d{2})-(\\d{2})', ')(?s:.*)$'), '\\1'), REGEXP_REPLACE(SUBSTR(`NOTE`, LENGTH(REGEXP_REPLACE(`NOTE`, CONCAT('^((?s:.*?))(?:', '(\\d{4})-(\\d{2})-(\\d{2})', ')(?s:.*)$'), '\\1')) + 1), CONCAT('^(?:', '(\\d{4})-(\\d{2})-(\\d{2})', ')'), '\\2/\\3/\\1'))
        END AS `US_FIRST`,
        `ID`
    FROM CTE_22XWSV99_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `DATED`,
    `US_FIRST`,
    `EUROPEAN`,
    `MONTH`,
    `JOINED`
FROM CTE_22XWSV99_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
