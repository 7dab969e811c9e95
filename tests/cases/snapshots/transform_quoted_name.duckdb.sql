/* START_OF_QUERY reference: default */
WITH
CTE_2PXEZWME_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("qty" := 1, "price" := 2), STRUCT_PACK("qty" := 3, "price" := 4)] AS ROW("qty" BIGINT, "price" BIGINT)[]) AS "ITEMS"
),
CTE_2PXEZWME_1 AS (
    WITH
    "CTE_SOURCE_T.X" AS (
        SELECT UNNEST(st)
        FROM (
            SELECT UNNEST("ITEMS") AS st
            FROM (
                SELECT ANY_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2PXEZWME_0
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T.X */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "QTY",
                        "PRICE"
                    FROM "CTE_SOURCE_T.X"
                ) AS t2
            )
        ),
        CTE_5MP12C6D_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY"
            FROM CTE_5MP12C6D_0
        ),
        CTE_5MP12C6D_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "AMOUNT"
            FROM CTE_5MP12C6D_1
        )
        /*
reference = T.X [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT"
        FROM CTE_5MP12C6D_2
        /* END_OF_QUERY reference: T.X */
        )
    SELECT CASE
        WHEN s."ITEMS" IS NULL THEN NULL
        WHEN len(s."ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE(p."T.X", ARRAY[])
    END AS "T.X"
    FROM CTE_2PXEZWME_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT_PACK(amount := "AMOUNT")
            ),
            1,
            9999999
        ) AS "T.X"
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "T.X"
FROM CTE_2PXEZWME_1
/* END_OF_QUERY reference: default */
