/* START_OF_QUERY reference: default */
WITH
CTE_2ZV1PM1B_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3] AS BIGINT[])
        ) AS "X"
    )
),
CTE_2ZV1PM1B_1 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("qty" := 1, "price" := 2), STRUCT_PACK("qty" := 3, "price" := 4)] AS ROW("qty" BIGINT, "price" BIGINT)[]) AS "ITEMS",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2ZV1PM1B_0
),
CTE_2ZV1PM1B_2 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "X",
            UNNEST(st)
        FROM (
            SELECT "X",
                UNNEST("ITEMS") AS st
            FROM (
                SELECT ANY_VALUE("X") AS "X",
                    ANY_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2ZV1PM1B_1
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2."X",
                    t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "X",
                        "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_5MP12C6D_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("X" AS BIGINT) AS "X"
            FROM CTE_5MP12C6D_0
        ),
        CTE_5MP12C6D_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "AMOUNT"
            FROM CTE_5MP12C6D_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT"
        FROM CTE_5MP12C6D_2
        ORDER BY "AMOUNT"
        /* END_OF_QUERY reference: T */
        )
    SELECT s."X",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN len(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2ZV1PM1B_1 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT_PACK(amount := "AMOUNT")
                ORDER BY "AMOUNT"
            ),
            1,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "X",
    "T"
FROM CTE_2ZV1PM1B_2
ORDER BY "X"
/* END_OF_QUERY reference: default */
