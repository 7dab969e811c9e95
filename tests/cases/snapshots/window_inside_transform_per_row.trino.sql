/* START_OF_QUERY reference: default */
WITH
CTE_XW7WMCFC_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2] AS ARRAY(BIGINT))
        ) AS t1("UID")
    )
),
CTE_XW7WMCFC_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_XW7WMCFC_0
),
CTE_XW7WMCFC_2 AS (
    SELECT CAST(ARRAY[CAST(ROW("UID", 5) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(CAST("UID" * 10 AS BIGINT), 4) AS ROW(qty BIGINT, price BIGINT))] AS ARRAY(ROW(qty BIGINT, price BIGINT))) AS "ITEMS",
        "UID"
    FROM CTE_XW7WMCFC_1
),
CTE_XW7WMCFC_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "UID",
            t.*
        FROM (
            SELECT "UID",
                ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_XW7WMCFC_2
            GROUP BY "UID"
        ) AS src
        LEFT JOIN UNNEST(ITEMS) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2DNRJ51P_0 AS (
            (
                SELECT t2."UID",
                    t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "UID",
                        "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2DNRJ51P_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("UID" AS BIGINT) AS "UID"
            FROM CTE_2DNRJ51P_0
        ),
        CTE_2DNRJ51P_2 AS (
            SELECT CAST(SUM("QTY") OVER (PARTITION BY "UID" ORDER BY "PRICE" ASC NULLS LAST ROWS UNBOUNDED PRECEDING) AS BIGINT) AS "RUNNING",
                "PRICE",
                "QTY",
                "UID"
            FROM CTE_2DNRJ51P_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "QTY",
            "RUNNING",
            "UID",
            "PRICE"
        FROM CTE_2DNRJ51P_2
        ORDER BY "PRICE"
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "UID",
            SLICE(
                ARRAY_AGG(
                    CAST(ROW("QTY", "RUNNING") AS ROW(qty BIGINT, running BIGINT))
                    ORDER BY "PRICE"
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "UID"
    )
    SELECT s."UID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_XW7WMCFC_2 s
    LEFT JOIN PACKING p ON (p."UID" IS NOT DISTINCT FROM s."UID")
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "UID",
    "T"
FROM CTE_XW7WMCFC_3
ORDER BY "UID"
/* END_OF_QUERY reference: default */
