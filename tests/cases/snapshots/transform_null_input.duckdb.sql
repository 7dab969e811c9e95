/* START_OF_QUERY reference: default */
WITH
CTE_2ZV1PM1B_0 AS (
    (
        SELECT t2."X"
        FROM (
            SELECT X
            FROM (
                VALUES (1),
                    (NULL)
            ) AS V(X)
        ) AS t2
    )
),
CTE_2ZV1PM1B_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_2ZV1PM1B_0
),
CTE_2ZV1PM1B_2 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("qty" := COALESCE("X", 7), "price" := 2)] AS ROW("qty" BIGINT, "price" BIGINT)[]) AS "ITEMS",
        "X"
    FROM CTE_2ZV1PM1B_1
),
CTE_2ZV1PM1B_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "X",
            UNNEST(st)
        FROM (
            SELECT "X",
                UNNEST("ITEMS") AS st
            FROM (
                SELECT "X",
                    ANY_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2ZV1PM1B_2
                GROUP BY "X"
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_CACB8R5C_0 AS (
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
        CTE_CACB8R5C_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("X" AS BIGINT) AS "X"
            FROM CTE_CACB8R5C_0
        ),
        CTE_CACB8R5C_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "AMOUNT",
                "X"
            FROM CTE_CACB8R5C_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT",
            "X"
        FROM CTE_CACB8R5C_2
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "X",
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT_PACK(amount := "AMOUNT")
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "X"
    )
    SELECT s."X",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN len(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2ZV1PM1B_2 s
    LEFT JOIN PACKING p ON (p."X" IS NOT DISTINCT FROM s."X")
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "X",
    "T"
FROM CTE_2ZV1PM1B_3
ORDER BY "X" NULLS LAST
/* END_OF_QUERY reference: default */
