/* START_OF_QUERY reference: default */
WITH
CTE_2VBGFME4_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', make_array(3, 1, 2, 3)), NAMED_STRUCT('field_1', 2, 'field_2', CAST(make_array() AS ARRAY<BIGINT>)), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS ARRAY<BIGINT>)), NAMED_STRUCT('field_1', 4, 'field_2', make_array(CAST(NULL AS BIGINT), 2, CAST(NULL AS BIGINT))), NAMED_STRUCT('field_1', 5, 'field_2', make_array(7))))) AS t1("K", "A")
    )
),
CTE_2VBGFME4_1 AS (
    SELECT CAST("A" AS ARRAY<BIGINT>) AS "A",
        CAST("K" AS BIGINT) AS "K"
    FROM CTE_2VBGFME4_0
),
CTE_2VBGFME4_2 AS (
    SELECT CAST(ARRAY_LENGTH(array_sort(array_compact(array_distinct("A")), 'ASC', 'NULLS LAST'), 1) AS BIGINT) AS "DISTINCT_N",
        ARRAY_ELEMENT("A", 1) AS "FIRST",
        ARRAY_CONTAINS("A", 2) AS "HAS_2",
        CAST("K" + 0 AS BIGINT) AS "ID",
        ARRAY_ELEMENT("A", -1) AS "LAST",
        CAST(ARRAY_LENGTH("A", 1) AS BIGINT) AS "N",
        CAST(ARRAY_SUM("A") AS BIGINT) AS "TOTAL"
    FROM CTE_2VBGFME4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "N",
    "DISTINCT_N",
    "FIRST",
    "LAST",
    "HAS_2",
    "TOTAL"
FROM CTE_2VBGFME4_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
