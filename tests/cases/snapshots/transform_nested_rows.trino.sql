/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(CAST(ROW(1) AS ROW(x BIGINT)), 'a') AS ROW(inner_r ROW(x BIGINT), s VARCHAR)), CAST(ROW(CAST(ROW(2) AS ROW(x BIGINT)), 'b') AS ROW(inner_r ROW(x BIGINT), s VARCHAR))] AS ARRAY(ROW(inner_r ROW(x BIGINT), s VARCHAR))) AS "ITEMS"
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
        CTE_2S5TA9GX_0 AS (
            (
                SELECT t2."INNER_R",
                    t2."S"
                FROM (
                    SELECT "INNER_R",
                        "S"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2S5TA9GX_1 AS (
            SELECT CAST("INNER_R" AS ROW(x BIGINT)) AS "INNER_R",
                CAST("S" AS VARCHAR) AS "S"
            FROM CTE_2S5TA9GX_0
        ),
        CTE_2S5TA9GX_2 AS (
            SELECT "S" AS "V",
                CAST(
                    "INNER_R"."X"
                    as BIGINT) AS "W"
            FROM CTE_2S5TA9GX_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "V",
            "W"
        FROM CTE_2S5TA9GX_2
        ORDER BY "V"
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
                CAST(ROW("V", "W") AS ROW(v VARCHAR, w BIGINT))
                ORDER BY "V"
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
