/* START_OF_QUERY reference: default */
WITH
CTE_22XWSV99_0 AS (
    (
        SELECT t['id'] as "ID",
            t['note'] as "NOTE"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("id" := 1, "note" := '2024-01-15 and 2025-02-16'), STRUCT_PACK("id" := 2, "note" := 'no date'), STRUCT_PACK("id" := 3, "note" := CAST(NULL AS VARCHAR))] AS ROW("id" BIGINT, "note" VARCHAR)[])
            ) as t
        )
    )
),
CTE_22XWSV99_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("NOTE" AS VARCHAR) AS "NOTE"
    FROM CTE_22XWSV99_0
),
CTE_22XWSV99_2 AS (
    SELECT COALESCE(regexp_matches("NOTE", '\d{4}-\d{2}-\d{2}'), FALSE) AS "DATED",
        regexp_replace("NOTE", '(\d{4})-(\d{2})-(\d{2})', '\3.\2.\1', 'g') AS "EUROPEAN",
        concat_ws('|', SPLIT_PART("NOTE", ' ', 1), SPLIT_PART("NOTE", ' ', 3)) AS "JOINED",
        regexp_extract("NOTE", '\d{4}-\d{2}') AS "MONTH",
        regexp_replace("NOTE", '(\d{4})-(\d{2})-(\d{2})', '\2/\3/\1') AS "US_FIRST",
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
