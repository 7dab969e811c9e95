/* START_OF_QUERY reference: default */
WITH
CTE_2VBGFME4_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "A"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" :=
                    CAST(ARRAY[3, 1, 2, 3] AS BIGINT[])
                ), STRUCT_PACK("field_1" := 2, "field_2" := CAST(
                    ARRAY[]
                    AS BIGINT[])), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS BIGINT[])), STRUCT_PACK("field_1" := 4, "field_2" :=
                        CAST(ARRAY[CAST(NULL AS BIGINT), 2, CAST(NULL AS BIGINT)] AS BIGINT[])
                    ), STRUCT_PACK("field_1" := 5, "field_2" :=
                        CAST(ARRAY[7] AS BIGINT[])
                    )] AS ROW("field_1" BIGINT, "field_2" BIGINT[])[])
            ) as t
        )
    )
),
CTE_2VBGFME4_1 AS (
    SELECT CAST("A" AS BIGINT[]) AS "A",
        CAST("K" AS BIGINT) AS "K"
    FROM CTE_2VBGFME4_0
),
CTE_2VBGFME4_2 AS (
    SELECT ARRAY_LENGTH(list_sort(list_distinct("A"), 'ASC', 'NULLS LAST')) AS "DISTINCT_N",
        LIST_ELEMENT("A", 1) AS "FIRST",
        LIST_CONTAINS("A", 2) AS "HAS_2",
        CAST("K" + 0 AS BIGINT) AS "ID",
        LIST_ELEMENT("A", -1) AS "LAST",
        ARRAY_LENGTH("A") AS "N",
        CAST(LIST_SUM("A") AS BIGINT) AS "TOTAL"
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
