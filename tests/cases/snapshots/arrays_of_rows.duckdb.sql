/* START_OF_QUERY reference: default */
WITH
CTE_2ZDE7FJK_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "ITEMS"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" :=
                    CAST(ARRAY[STRUCT_PACK("sku" := 'b', "qty" := 2), STRUCT_PACK("sku" := 'a', "qty" := 3), STRUCT_PACK("sku" := 'b', "qty" := 1)] AS ROW("sku" VARCHAR, "qty" BIGINT)[])
                ), STRUCT_PACK("field_1" := 2, "field_2" := CAST(
                    ARRAY[]
                    AS ROW("sku" VARCHAR, "qty" BIGINT)[])), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS ROW("sku" VARCHAR, "qty" BIGINT)[])), STRUCT_PACK("field_1" := 4, "field_2" :=
                        CAST(ARRAY[STRUCT_PACK("sku" := CAST(NULL AS VARCHAR), "qty" := 1), STRUCT_PACK("sku" := 'c', "qty" := CAST(NULL AS BIGINT))] AS ROW("sku" VARCHAR, "qty" BIGINT)[])
                    )] AS ROW("field_1" BIGINT, "field_2" ROW("sku" VARCHAR, "qty" BIGINT)[])[])
            ) as t
        )
    )
),
CTE_2ZDE7FJK_1 AS (
    SELECT CAST("ITEMS" AS ROW("sku" VARCHAR, "qty" BIGINT)[]) AS "ITEMS",
        CAST("K" AS BIGINT) AS "K"
    FROM CTE_2ZDE7FJK_0
),
CTE_2ZDE7FJK_2 AS (
    SELECT CAST(
        LIST_ELEMENT("ITEMS", 1)."SKU"
        as VARCHAR) AS "FIRST_SKU",
        LIST_CONTAINS(
            CAST(
                LIST_TRANSFORM("ITEMS", x ->
                    x."SKU"
                )
                as VARCHAR[]), 'b') AS "HAS_B",
        CAST("K" + 0 AS BIGINT) AS "ID",
        CAST(
            LIST_ELEMENT("ITEMS", -1)."SKU"
            as VARCHAR) AS "LAST_SKU",
        ARRAY_LENGTH("ITEMS") AS "N_ITEMS",
        CAST(LIST_SUM(
            CAST(
                LIST_TRANSFORM("ITEMS", x ->
                    x."QTY"
                )
                as BIGINT[])) AS BIGINT) AS "QTY",
        list_sort(list_distinct(
            CAST(
                LIST_TRANSFORM("ITEMS", x ->
                    x."SKU"
                )
                as VARCHAR[])), 'ASC', 'NULLS LAST') AS "SKUS"
    FROM CTE_2ZDE7FJK_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "N_ITEMS",
    "SKUS",
    "QTY",
    "FIRST_SKU",
    "LAST_SKU",
    "HAS_B"
FROM CTE_2ZDE7FJK_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
