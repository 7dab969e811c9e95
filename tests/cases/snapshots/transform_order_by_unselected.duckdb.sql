/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("qty" := 1, "w" := 5), STRUCT_PACK("qty" := 3, "w" := 1), STRUCT_PACK("qty" := 2, "w" := 3)] AS ROW("qty" BIGINT, "w" BIGINT)[]) AS "ITEMS"
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT UNNEST(st)
        FROM (
            SELECT UNNEST("ITEMS") AS st
            FROM (
                SELECT ANY_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2TJKQW5P_0
            ) AS src
        )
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
        WHEN len(s."ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE(p.T, ARRAY[])
    END AS T
    FROM CTE_2TJKQW5P_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT_PACK(q := "Q")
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
