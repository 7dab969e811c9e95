/* START_OF_QUERY reference: default */
WITH
CTE_XW7WMCFC_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2)) AS t1("UID")
    )
),
CTE_XW7WMCFC_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_XW7WMCFC_0
),
CTE_XW7WMCFC_2 AS (
    SELECT make_array(NAMED_STRUCT('qty', "UID", 'price', 5), NAMED_STRUCT('qty', CAST("UID" * 10 AS BIGINT), 'price', 4)) AS "ITEMS",
        "UID"
    FROM CTE_XW7WMCFC_1
),
CTE_XW7WMCFC_3 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT "UID",
                unnest("ITEMS") as st
            FROM (
                SELECT "UID",
                    FIRST_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_XW7WMCFC_2
                GROUP BY "UID"
            ) AS src
        )
        SELECT "UID",
            st.QTY as "QTY",
            st.PRICE as "PRICE"
        FROM UNNESTING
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
                    FROM "CTE_SOURCE_T"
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
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('qty', CAST("QTY" AS BIGINT), 'running', CAST("RUNNING" AS BIGINT))
                    ORDER BY "PRICE"
                ),
                1,
                9999999
            ) AS "T"
        FROM TRANSFORMATION
        GROUP BY "UID"
    )
    SELECT s."UID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."T", ARRAY[])
        END AS "T"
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
