/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(1, 2) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(3, 4) AS ROW(qty BIGINT, price BIGINT))] AS ARRAY(ROW(qty BIGINT, price BIGINT))) AS "ITEMS"
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT t.*
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2TJKQW5P_0
        ) AS src
        LEFT JOIN UNNEST(ITEMS) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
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
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT"
        FROM CTE_5MP12C6D_2
        /* END_OF_QUERY reference: T */
        )
    SELECT CASE
        WHEN s."ITEMS" IS NULL THEN NULL
        WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE(p.T, ARRAY[])
    END AS T
    FROM CTE_2TJKQW5P_0 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("AMOUNT") AS ROW(amount BIGINT))
            ),
            1,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "T"
FROM CTE_2TJKQW5P_1
/* END_OF_QUERY reference: default */
