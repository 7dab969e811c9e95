/* START_OF_QUERY reference: default */
WITH
CTE_2G2NSVEF_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', CAST(make_array() AS ARRAY<STRUCT<q BIGINT>>)), NAMED_STRUCT('field_1', 2, 'field_2', CAST(make_array() AS ARRAY<STRUCT<q BIGINT>>)), NAMED_STRUCT('field_1', 3, 'field_2', make_array(NAMED_STRUCT('q', 5))), NAMED_STRUCT('field_1', 4, 'field_2', make_array(NAMED_STRUCT('q', 6))), NAMED_STRUCT('field_1', 5, 'field_2', make_array(NAMED_STRUCT('q', 6), NAMED_STRUCT('q', 7))), NAMED_STRUCT('field_1', 6, 'field_2', make_array(NAMED_STRUCT('q', 6), NAMED_STRUCT('q', 7))), NAMED_STRUCT('field_1', 7, 'field_2', CAST(NULL AS ARRAY<STRUCT<q BIGINT>>))))) AS t1("ID", "ITEMS")
    )
),
CTE_2G2NSVEF_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("ITEMS" AS ARRAY<STRUCT<q BIGINT>>) AS "ITEMS"
    FROM CTE_2G2NSVEF_0
),
CTE_2G2NSVEF_2 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT "ID",
                "ITEMS",
                unnest("ITEMS") as st
            FROM (
                SELECT "ITEMS",
                    FIRST_VALUE("ID") AS "ID"
                FROM CTE_2G2NSVEF_1
                GROUP BY "ITEMS"
            ) AS src
        )
        SELECT "ID",
            "ITEMS",
            st.Q as "Q"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_3NN8Z1QM_0 AS (
            (
                SELECT t2."ID",
                    t2."ITEMS",
                    t2."Q"
                FROM (
                    SELECT "ID",
                        "ITEMS",
                        "Q"
                    FROM "CTE_SOURCE_T"
                ) AS t2
            )
        ),
        CTE_3NN8Z1QM_1 AS (
            SELECT CAST("ID" AS BIGINT) AS "ID",
                CAST("ITEMS" AS ARRAY<STRUCT<q BIGINT>>) AS "ITEMS",
                CAST("Q" AS BIGINT) AS "Q"
            FROM CTE_3NN8Z1QM_0
        ),
        CTE_3NN8Z1QM_2 AS (
            SELECT "Q" AS "O",
                "ITEMS"
            FROM CTE_3NN8Z1QM_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "O",
            "ITEMS"
        FROM CTE_3NN8Z1QM_2
        ORDER BY "O" DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT FIRST_VALUE("ITEMS") AS "ITEMS",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('o', CAST("O" AS BIGINT))
                    ORDER BY "O" DESC
                ),
                1,
                9999999
            ) AS "T"
        FROM TRANSFORMATION
        GROUP BY "ITEMS"
    )
    SELECT s."ITEMS",
        s."ID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."T", ARRAY[])
        END AS "T"
    FROM CTE_2G2NSVEF_1 s
    LEFT JOIN PACKING p ON (p."ITEMS" IS NOT DISTINCT FROM s."ITEMS")
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "T"
FROM CTE_2G2NSVEF_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
