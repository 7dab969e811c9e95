/* START_OF_QUERY reference: default */
WITH
CTE_2ZDE7FJK_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[CAST(ROW('b', 2) AS ROW(sku VARCHAR, qty BIGINT)), CAST(ROW('a', 3) AS ROW(sku VARCHAR, qty BIGINT)), CAST(ROW('b', 1) AS ROW(sku VARCHAR, qty BIGINT))] AS ARRAY(ROW(sku VARCHAR, qty BIGINT)))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(sku VARCHAR, qty BIGINT)))), CAST(ROW(2, CAST(
                ARRAY[]
                AS ARRAY(ROW(sku VARCHAR, qty BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(sku VARCHAR, qty BIGINT)))), CAST(ROW(3, CAST(NULL AS ARRAY(ROW(sku VARCHAR, qty BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(sku VARCHAR, qty BIGINT)))), CAST(ROW(4,
                    CAST(ARRAY[CAST(ROW(CAST(NULL AS VARCHAR), 1) AS ROW(sku VARCHAR, qty BIGINT)), CAST(ROW('c', CAST(NULL AS BIGINT)) AS ROW(sku VARCHAR, qty BIGINT))] AS ARRAY(ROW(sku VARCHAR, qty BIGINT)))
                ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(sku VARCHAR, qty BIGINT))))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(ROW(sku VARCHAR, qty BIGINT)))))
        ) AS t1("K", "ITEMS")
    )
),
CTE_2ZDE7FJK_1 AS (
    SELECT CAST("ITEMS" AS ARRAY(ROW(sku VARCHAR, qty BIGINT))) AS "ITEMS",
        CAST("K" AS BIGINT) AS "K"
    FROM CTE_2ZDE7FJK_0
),
CTE_2ZDE7FJK_2 AS (
    SELECT CAST(
        ELEMENT_AT("ITEMS", NULLIF(1, 0))."SKU"
        as VARCHAR) AS "FIRST_SKU",
        IF(
            CAST(
                TRANSFORM("ITEMS", x ->
                    x."SKU"
                )
                as ARRAY(VARCHAR)) IS NULL OR 'b' IS NULL, NULL, coalesce(CONTAINS(
                    CAST(
                        TRANSFORM("ITEMS", x ->
                            x."SKU"
                        )
                        as ARRAY(VARCHAR)), 'b'), false)) AS "HAS_B",
        CAST("K" + 0 AS BIGINT) AS "ID",
        CAST(
            ELEMENT_AT("ITEMS", NULLIF(-1, 0))."SKU"
            as VARCHAR) AS "LAST_SKU",
        CARDINALITY("ITEMS") AS "N_ITEMS",
        IF(cardinality(filter(
            CAST(
                TRANSFORM("ITEMS", x ->
                    x."QTY"
                )
                as ARRAY(BIGINT)), __vl_x -> __vl_x IS NOT NULL)) = 0, NULL, reduce(filter(
                    CAST(
                        TRANSFORM("ITEMS", x ->
                            x."QTY"
                        )
                        as ARRAY(BIGINT)), __vl_x -> __vl_x IS NOT NULL), CAST(0 AS BIGINT), (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)) AS "QTY",
        array_sort(filter(array_distinct(
            CAST(
                TRANSFORM("ITEMS", x ->
                    x."SKU"
                )
                as ARRAY(VARCHAR))), __vl_x -> __vl_x IS NOT NULL)) AS "SKUS"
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
