/* START_OF_QUERY reference: default */
WITH
CTE_2ZV1PM1B_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 1, 2)) AS t1("X")
    )
),
CTE_2ZV1PM1B_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_2ZV1PM1B_0
),
CTE_2ZV1PM1B_2 AS (
    SELECT make_array(NAMED_STRUCT('qty', "X", 'price', 2), NAMED_STRUCT('qty', 3, 'price', 4)) AS "ITEMS",
        "X"
    FROM CTE_2ZV1PM1B_1
),
CTE_2ZV1PM1B_3 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT "X",
                unnest("ITEMS") as st
            FROM (
                SELECT "X",
                    FIRST_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2ZV1PM1B_2
                GROUP BY "X"
            ) AS src
        )
        SELECT "X",
            st.QTY as "QTY",
            st.PRICE as "PRICE"
        FROM UNNESTING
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
                    FROM "CTE_SOURCE_T"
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
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "UNNAMED_FEATURE_YEH49M",
                "X"
            FROM CTE_CACB8R5C_1
        ),
        CTE_CACB8R5C_3 AS (
            WITH
            AGGREGATION AS (
                SELECT "X",
                    (
                        CAST(SUM("UNNAMED_FEATURE_YEH49M") AS BIGINT)
                    ) AS "AMOUNT"
                FROM CTE_CACB8R5C_2
                GROUP BY "X"
            )
            SELECT "X",
                "AMOUNT"
            FROM AGGREGATION
        )
        /*
reference = T [final layer=4]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT",
            "X"
        FROM CTE_CACB8R5C_3
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "X",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('amount', CAST("AMOUNT" AS BIGINT))
                ),
                1,
                9999999
            ) AS "T"
        FROM TRANSFORMATION
        GROUP BY "X"
    )
    SELECT s."X",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."T", ARRAY[])
        END AS "T"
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
ORDER BY "X"
/* END_OF_QUERY reference: default */
