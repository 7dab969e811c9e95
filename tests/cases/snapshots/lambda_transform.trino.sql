/* START_OF_QUERY reference: default */
WITH
CTE_K1G3HFKW_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4] AS ARRAY(BIGINT))
        ) AS t1("N")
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
            CAST(ARRAY[CAST(ROW("N", 2) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(CAST(3 * "N" AS BIGINT), 10) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(0, 5) AS ROW(qty BIGINT, price BIGINT))] AS ARRAY(ROW(qty BIGINT, price BIGINT))), IF(
                ("N" = 3)
                IS NULL, NULL, IF(
                    ("N" = 3), CAST(
                        ARRAY[]
                        AS ARRAY(ROW(qty BIGINT, price BIGINT))), NULL)))) AS "ITEMS",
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
                FILTER(TRANSFORM(
                    "intermediary_array",
                    x -> CAST(ROW(
                        CAST(x."QTY" * x."PRICE" AS BIGINT), x."QTY",
                        (x."QTY" > 0)
                    ) AS ROW(
                        "AMOUNT" BIGINT, "Q" BIGINT, "UNNAMED_FEATURE_S9FHD7" BOOLEAN
                    ))
                ), x -> x."UNNAMED_FEATURE_S9FHD7") as "intermediary_array"
            FROM CTE_3A34CTNH_0
        )
        SELECT "N",
            TRANSFORM(
                SLICE(
                    ARRAY_SORT(intermediary_array, -- No having clause
                        (x, y) ->
                        CASE
                            WHEN x."AMOUNT" IS NULL AND y."AMOUNT" IS NULL THEN 0
                            WHEN x."AMOUNT" IS NULL THEN -1
                            WHEN y."AMOUNT" IS NULL THEN 1
                            WHEN x."AMOUNT" < y."AMOUNT" THEN -1
                            WHEN x."AMOUNT" > y."AMOUNT" THEN 1
                            ELSE 0
                        END * -1
                    ), 1, 2),
                x -> CAST(
                    ROW(x."AMOUNT", x."Q")
                    AS ROW("AMOUNT" BIGINT, "Q" BIGINT)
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
