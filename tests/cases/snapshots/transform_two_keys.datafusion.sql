/* START_OF_QUERY reference: default */
WITH
CTE_K1G3HFKW_0 AS (
    (
        SELECT t1.*
        FROM (
            SELECT UNNEST(make_array(5, 7, 5)),
                UNNEST(generate_series(1, CAST(array_length(make_array(5, 7, 5)) AS BIGINT)))
        ) AS t1("A", "N")
    )
),
CTE_K1G3HFKW_1 AS (
    SELECT CAST("A" AS BIGINT) AS "A",
        CAST("N" AS BIGINT) AS "N"
    FROM CTE_K1G3HFKW_0
),
CTE_K1G3HFKW_2 AS (
    SELECT make_array(NAMED_STRUCT('q', "A"), NAMED_STRUCT('q', "N")) AS "ITEMS",
        "A",
        "N"
    FROM CTE_K1G3HFKW_1
),
CTE_K1G3HFKW_3 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT "N",
                "A",
                unnest("ITEMS") as st
            FROM (
                SELECT "N",
                    "A",
                    FIRST_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_K1G3HFKW_2
                GROUP BY "N",
                    "A"
            ) AS src
        )
        SELECT "N",
            "A",
            st.Q as "Q"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_237C3KKP_0 AS (
            (
                SELECT t2."N",
                    t2."A",
                    t2."Q"
                FROM (
                    SELECT "N",
                        "A",
                        "Q"
                    FROM "CTE_SOURCE_T"
                ) AS t2
            )
        ),
        CTE_237C3KKP_1 AS (
            SELECT CAST("A" AS BIGINT) AS "A",
                CAST("N" AS BIGINT) AS "N",
                CAST("Q" AS BIGINT) AS "Q"
            FROM CTE_237C3KKP_0
        )
        /*
reference = T [final layer=2]
CteTypeEnum.FINAL
*/
        SELECT "Q",
            "N",
            "A"
        FROM CTE_237C3KKP_1
        ORDER BY "Q" DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "N",
            "A",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('q', CAST("Q" AS BIGINT))
                    ORDER BY "Q" DESC
                ),
                1,
                9999999
            ) AS "T"
        FROM TRANSFORMATION
        GROUP BY "N",
            "A"
    )
    SELECT s."N",
        s."A",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."T", ARRAY[])
        END AS "T"
    FROM CTE_K1G3HFKW_2 s
    LEFT JOIN PACKING p ON (p."N" IS NOT DISTINCT FROM s."N") AND (p."A" IS NOT DISTINCT FROM s."A")
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "N",
    "T"
FROM CTE_K1G3HFKW_3
ORDER BY "N"
/* END_OF_QUERY reference: default */
