/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(1) AS ROW(qty BIGINT)), CAST(ROW(3) AS ROW(qty BIGINT)), CAST(ROW(2) AS ROW(qty BIGINT))] AS ARRAY(ROW(qty BIGINT))) AS "ITEMS"
),
CTE_2TJKQW5P_1 AS (
    SELECT CASE
        WHEN "ITEMS" IS NULL THEN NULL
        WHEN cardinality("ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE((
            /* START_OF_QUERY reference: T */
            WITH
            TRANSFORMATION AS (
                WITH
                CTE_2SR73JJR_0 AS (
                    (
                        SELECT t2."QTY"
                        FROM (
                            SELECT U.*
                            FROM UNNEST(ITEMS) AS U(QTY)
                        ) AS t2
                    )
                ),
                CTE_2SR73JJR_1 AS (
                    SELECT CAST("QTY" AS BIGINT) AS "QTY"
                    FROM CTE_2SR73JJR_0
                ),
                CTE_2SR73JJR_2 AS (
                    SELECT CAST("QTY" + 1 AS BIGINT) AS "Q",
                        "QTY"
                    FROM CTE_2SR73JJR_1
                )
                /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
                SELECT "Q",
                    "QTY"
                FROM CTE_2SR73JJR_2
                ORDER BY "QTY" DESC
            )
            SELECT slice(
                array_agg(
                    CAST(ROW("Q") AS ROW("q" BIGINT))
                    ORDER BY "QTY" DESC
                ),
                1,
                999999999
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
