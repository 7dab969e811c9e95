/* START_OF_QUERY reference: default */
WITH
CTE_2G2NSVEF_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, CAST(
                ARRAY[]
                AS ARRAY(ROW(q BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(2, CAST(
                    ARRAY[]
                    AS ARRAY(ROW(q BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(3,
                        CAST(ARRAY[CAST(ROW(5) AS ROW(q BIGINT))] AS ARRAY(ROW(q BIGINT)))
                    ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(4,
                        CAST(ARRAY[CAST(ROW(6) AS ROW(q BIGINT))] AS ARRAY(ROW(q BIGINT)))
                    ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(5,
                        CAST(ARRAY[CAST(ROW(6) AS ROW(q BIGINT)), CAST(ROW(7) AS ROW(q BIGINT))] AS ARRAY(ROW(q BIGINT)))
                    ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(6,
                        CAST(ARRAY[CAST(ROW(6) AS ROW(q BIGINT)), CAST(ROW(7) AS ROW(q BIGINT))] AS ARRAY(ROW(q BIGINT)))
                    ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))), CAST(ROW(7, CAST(NULL AS ARRAY(ROW(q BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT))))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(ROW(q BIGINT)))))
        ) AS t1("ID", "ITEMS")
    )
),
CTE_2G2NSVEF_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("ITEMS" AS ARRAY(ROW(q BIGINT))) AS "ITEMS"
    FROM CTE_2G2NSVEF_0
),
CTE_2G2NSVEF_2 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "ID",
            "ITEMS",
            t.*
        FROM (
            SELECT "ITEMS",
                ANY_VALUE("ID") AS "ID"
            FROM CTE_2G2NSVEF_1
            GROUP BY "ITEMS"
        ) AS src
        LEFT JOIN UNNEST(ITEMS) as t ON TRUE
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
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_3NN8Z1QM_1 AS (
            SELECT CAST("ID" AS BIGINT) AS "ID",
                CAST("ITEMS" AS ARRAY(ROW(q BIGINT))) AS "ITEMS",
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
        SELECT "ITEMS",
            SLICE(
                ARRAY_AGG(
                    CAST(ROW("O") AS ROW(o BIGINT))
                    ORDER BY "O" DESC
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "ITEMS"
    )
    SELECT s."ITEMS",
        s."ID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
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
