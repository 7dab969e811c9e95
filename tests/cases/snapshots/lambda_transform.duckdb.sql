/* START_OF_QUERY reference: default */
WITH
CTE_K1G3HFKW_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4] AS BIGINT[])
        ) AS "N"
    )
),
CTE_K1G3HFKW_1 AS (
    SELECT CAST("N" AS BIGINT) AS "N"
    FROM CTE_K1G3HFKW_0
),
CTE_K1G3HFKW_2 AS (
    SELECT IF(
        ("N" <= 2)
        IS NULL, NULL, IF(
            ("N" <= 2),
            CAST(ARRAY[STRUCT_PACK("qty" := "N", "price" := 2), STRUCT_PACK("qty" := CAST(3 * "N" AS BIGINT), "price" := 10), STRUCT_PACK("qty" := 0, "price" := 5)] AS ROW("qty" BIGINT, "price" BIGINT)[]), IF(
                ("N" = 3)
                IS NULL, NULL, IF(
                    ("N" = 3), CAST(
                        ARRAY[]
                        AS ROW("qty" BIGINT, "price" BIGINT)[]), NULL)))) AS "ITEMS",
        "N"
    FROM CTE_K1G3HFKW_1
),
CTE_K1G3HFKW_3 AS (
    WITH
    source_transform AS (
        SELECT "N",
            ITEMS as intermediary_array
        FROM CTE_K1G3HFKW_2
    ),
    transform_queries AS (
        /* START_OF_QUERY reference: transform */
        WITH
        CTE_3A34CTNH_0 AS (
            SELECT *
            FROM source_transform
        ),
        CTE_3A34CTNH_1 AS (
            SELECT "N",
                list_filter(list_transform(
                    "intermediary_array",
                    x -> CAST(ROW(
                        CAST(x."QTY" * x."PRICE" AS BIGINT), x."QTY",
                        (x."QTY" > 0)
                    ) AS STRUCT(
                        "AMOUNT" BIGINT, "Q" BIGINT, "UNNAMED_FEATURE_S9FHD7" BOOLEAN
                    ))
                ), x -> x."UNNAMED_FEATURE_S9FHD7") as "intermediary_array"
            FROM CTE_3A34CTNH_0
        )
        SELECT "N",
            list_transform(
                list_slice(
                    COALESCE((
                        SELECT list(element ORDER BY element."AMOUNT" DESC NULLS LAST)
                        FROM (
                            SELECT UNNEST(intermediary_array) AS element
                        )
                    ), list_filter(intermediary_array, x -> FALSE)), 1, 2),
                x -> CAST(
                    ROW(x."AMOUNT", x."Q")
                    AS STRUCT("AMOUNT" BIGINT, "Q" BIGINT)
                )
            ) AS feature_transformed
        FROM CTE_3A34CTNH_1
        /* END_OF_QUERY reference: transform */
        )
    SELECT "N" AS "N",
        feature_transformed AS T
    FROM transform_queries
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "N",
    "T"
FROM CTE_K1G3HFKW_3
ORDER BY "N"
/* END_OF_QUERY reference: default */
