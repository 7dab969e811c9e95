/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(1, 5) AS ROW(qty BIGINT, w BIGINT)), CAST(ROW(3, 1) AS ROW(qty BIGINT, w BIGINT)), CAST(ROW(2, 3) AS ROW(qty BIGINT, w BIGINT))] AS ARRAY(ROW(qty BIGINT, w BIGINT))) AS "ITEMS"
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
        CTE_BHSFCPE8_0 AS (
            (
                SELECT t2."QTY",
                    t2."W"
                FROM (
                    SELECT "QTY",
                        "W"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_BHSFCPE8_1 AS (
            SELECT CAST("QTY" AS BIGINT) AS "QTY",
                CAST("W" AS BIGINT) AS "W"
            FROM CTE_BHSFCPE8_0
        ),
        CTE_BHSFCPE8_2 AS (
            SELECT CAST("QTY" + 1 AS BIGINT) AS "Q",
                "W"
            FROM CTE_BHSFCPE8_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "Q",
            "W"
        FROM CTE_BHSFCPE8_2
        ORDER BY "W"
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
                CAST(ROW("Q") AS ROW(q BIGINT))
                ORDER BY "W"
            ), 1, 2) AS T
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
