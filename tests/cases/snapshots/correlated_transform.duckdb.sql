/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("qty" := 1, "price" := 2), STRUCT_PACK("qty" := 3, "price" := 4), STRUCT_PACK("qty" := 5, "price" := 1)] AS ROW("qty" BIGINT, "price" BIGINT)[]) AS "ITEMS"
),
CTE_2TJKQW5P_1 AS (
    SELECT CASE
        WHEN "ITEMS" IS NULL THEN NULL
        WHEN len("ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE((
            /* START_OF_QUERY reference: T */
            WITH
            TRANSFORMATION AS (
                WITH
                CTE_5MP12C6D_0 AS (
                    (
                        SELECT t2."QTY",
                            t2."PRICE"
                        FROM (
                            SELECT UNNEST.QTY,
                                UNNEST.PRICE
                            FROM UNNEST(ITEMS)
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
                ORDER BY "AMOUNT" DESC
                LIMIT 2
            )
            SELECT ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT_PACK(amount := "AMOUNT")
                    ORDER BY "AMOUNT" DESC
                ),
                1,
                2
            ) AS T
            FROM TRANSFORMATION
            /* END_OF_QUERY reference: T */
            ), ARRAY[])
    END AS "T"
    FROM CTE_2TJKQW5P_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "T"
FROM CTE_2TJKQW5P_1
/* END_OF_QUERY reference: default */
