/* START_OF_QUERY reference: default */
WITH
CTE_2PXEZWME_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(1, 2) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(3, 4) AS ROW(qty BIGINT, price BIGINT))] AS ARRAY(ROW(qty BIGINT, price BIGINT))) AS "ITEMS"
),
CTE_2PXEZWME_1 AS (
    WITH
    "CTE_SOURCE_T.X" AS (
        SELECT t.*
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2PXEZWME_0
        ) AS src
        LEFT JOIN UNNEST(ITEMS) as t ON TRUE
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
        WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE(p."T.X", ARRAY[])
    END AS "T.X"
    FROM CTE_2PXEZWME_0 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("AMOUNT") AS ROW(amount BIGINT))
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
