/* START_OF_QUERY reference: default */
WITH
CTE_2HC1ZP5A_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', make_array(NAMED_STRUCT('qty', 1, 'price', 2), NAMED_STRUCT('qty', 3, 'price', 4))), NAMED_STRUCT('field_1', 2, 'field_2', CAST(make_array() AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>)), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>)), NAMED_STRUCT('field_1', 4, 'field_2', CAST(NULL AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>))))) AS t1("UID", "RS")
    )
),
CTE_2HC1ZP5A_1 AS (
    SELECT CAST("RS" AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>) AS "RS",
        CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_2HC1ZP5A_0
),
CTE_2HC1ZP5A_2 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT "UID",
                "RS",
                unnest("RS") as st
            FROM (
                SELECT "RS",
                    FIRST_VALUE("UID") AS "UID"
                FROM CTE_2HC1ZP5A_1
                GROUP BY "RS"
            ) AS src
        )
        SELECT "UID",
            "RS",
            st.QTY as "QTY",
            st.PRICE as "PRICE"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_V5URZ4G6_0 AS (
            (
                SELECT t2."RS",
                    t2."UID",
                    t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "RS",
                        "UID",
                        "QTY",
                        "PRICE"
                    FROM "CTE_SOURCE_T"
                ) AS t2
            )
        ),
        CTE_V5URZ4G6_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("RS" AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>) AS "RS",
                CAST("UID" AS BIGINT) AS "UID"
            FROM CTE_V5URZ4G6_0
        ),
        CTE_V5URZ4G6_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "AMOUNT",
                "RS"
            FROM CTE_V5URZ4G6_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "AMOUNT",
            "RS"
        FROM CTE_V5URZ4G6_2
        ORDER BY "AMOUNT" DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT FIRST_VALUE("RS") AS "RS",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('amount', CAST("AMOUNT" AS BIGINT))
                    ORDER BY "AMOUNT" DESC
                ),
                1,
                9999999
            ) AS "T"
        FROM TRANSFORMATION
        GROUP BY "RS"
    )
    SELECT s."RS",
        s."UID",
        CASE
            WHEN s."RS" IS NULL THEN NULL
            WHEN cardinality(s."RS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."T", ARRAY[])
        END AS "T"
    FROM CTE_2HC1ZP5A_1 s
    LEFT JOIN PACKING p ON (p."RS" IS NOT DISTINCT FROM s."RS")
),
CTE_2HC1ZP5A_3 AS (
    WITH
    "CTE_SOURCE_S" AS (
        WITH
        UNNESTING AS (
            SELECT "T",
                "UID",
                "RS",
                unnest("RS") as st
            FROM (
                SELECT "RS",
                    FIRST_VALUE("T") AS "T",
                    FIRST_VALUE("UID") AS "UID"
                FROM CTE_2HC1ZP5A_2
                GROUP BY "RS"
            ) AS src
        )
        SELECT "T",
            "UID",
            "RS",
            st.QTY as "QTY",
            st.PRICE as "PRICE"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: S */
        WITH
        CTE_2JGKQ8DT_0 AS (
            (
                SELECT t2."RS",
                    t2."T",
                    t2."UID",
                    t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "RS",
                        "T",
                        "UID",
                        "QTY",
                        "PRICE"
                    FROM "CTE_SOURCE_S"
                ) AS t2
            )
        ),
        CTE_2JGKQ8DT_1 AS (
            SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("RS" AS ARRAY<STRUCT<qty BIGINT, price BIGINT>>) AS "RS",
                CAST("T" AS ARRAY<STRUCT<amount BIGINT>>) AS "T",
                CAST("UID" AS BIGINT) AS "UID"
            FROM CTE_2JGKQ8DT_0
        ),
        CTE_2JGKQ8DT_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "UNNAMED_FEATURE_YEH49M",
                "RS"
            FROM CTE_2JGKQ8DT_1
        ),
        CTE_2JGKQ8DT_3 AS (
            WITH
            AGGREGATION AS (
                SELECT "RS",
                    (
                        CAST(SUM("UNNAMED_FEATURE_YEH49M") AS BIGINT)
                    ) AS "TOTAL"
                FROM CTE_2JGKQ8DT_2
                GROUP BY "RS"
            )
            SELECT "RS",
                "TOTAL"
            FROM AGGREGATION
        )
        /*
reference = S [final layer=4]
CteTypeEnum.FINAL
*/
        SELECT "TOTAL",
            "RS"
        FROM CTE_2JGKQ8DT_3
        /* END_OF_QUERY reference: S */
        ),
    PACKING AS (
        SELECT FIRST_VALUE("RS") AS "RS",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('total', CAST("TOTAL" AS BIGINT))
                ),
                1,
                9999999
            ) AS "S"
        FROM TRANSFORMATION
        GROUP BY "RS"
    )
    SELECT s."RS",
        s."T",
        s."UID",
        CASE
            WHEN s."RS" IS NULL THEN NULL
            WHEN cardinality(s."RS") = 0 THEN ARRAY[]
            ELSE COALESCE(p."S", ARRAY[])
        END AS "S"
    FROM CTE_2HC1ZP5A_2 s
    LEFT JOIN PACKING p ON (p."RS" IS NOT DISTINCT FROM s."RS")
),
CTE_2HC1ZP5A_4 AS (
    SELECT ("UID" % 2) AS "G",
        CAST("UID" + 0 AS BIGINT) AS "ID",
        "RS",
        "S",
        "T"
    FROM CTE_2HC1ZP5A_3
),
CTE_2HC1ZP5A_5 AS (
    WITH
    "CTE_SOURCE_K" AS (
        WITH
        UNNESTING AS (
            SELECT "ID",
                "S",
                "T",
                "G",
                unnest("RS") as st
            FROM CTE_2HC1ZP5A_4
        )
        SELECT "ID",
            "S",
            "T",
            "G",
            st.QTY as "QTY",
            st.PRICE as "PRICE"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: K */
        WITH
        CTE_2QXX98EF_0 AS (
            (
                SELECT t2."ID",
                    t2."S",
                    t2."T",
                    t2."G",
                    t2."QTY",
                    t2."PRICE"
                FROM (
                    SELECT "ID",
                        "S",
                        "T",
                        "G",
                        "QTY",
                        "PRICE"
                    FROM "CTE_SOURCE_K"
                ) AS t2
            )
        ),
        CTE_2QXX98EF_1 AS (
            SELECT CAST("G" AS BIGINT) AS "G",
                CAST("ID" AS BIGINT) AS "ID",
                CAST("PRICE" AS BIGINT) AS "PRICE",
                CAST("QTY" AS BIGINT) AS "QTY",
                CAST("S" AS ARRAY<STRUCT<total BIGINT>>) AS "S",
                CAST("T" AS ARRAY<STRUCT<amount BIGINT>>) AS "T"
            FROM CTE_2QXX98EF_0
        ),
        CTE_2QXX98EF_2 AS (
            SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "UNNAMED_FEATURE_YEH49M",
                "G"
            FROM CTE_2QXX98EF_1
        ),
        CTE_2QXX98EF_3 AS (
            WITH
            AGGREGATION AS (
                SELECT "G",
                    (
                        CAST(SUM("UNNAMED_FEATURE_YEH49M") AS BIGINT)
                    ) AS "TOTAL"
                FROM CTE_2QXX98EF_2
                GROUP BY "G"
            )
            SELECT "G",
                "TOTAL"
            FROM AGGREGATION
        )
        /*
reference = K [final layer=4]
CteTypeEnum.FINAL
*/
        SELECT "TOTAL",
            "G"
        FROM CTE_2QXX98EF_3
        /* END_OF_QUERY reference: K */
        ),
    PACKING AS (
        SELECT "G",
            ARRAY_SLICE(
                ARRAY_AGG(
                    named_struct('total', CAST("TOTAL" AS BIGINT))
                ),
                1,
                9999999
            ) AS "K"
        FROM TRANSFORMATION
        GROUP BY "G"
    )
    SELECT s."G",
        s."ID",
        s."S",
        s."T",
        COALESCE(p."K", CASE
            WHEN s."RS" IS NOT NULL THEN ARRAY[]
        END) AS "K"
    FROM CTE_2HC1ZP5A_4 s
    LEFT JOIN PACKING p ON (p."G" IS NOT DISTINCT FROM s."G")
)
/*
reference = default [final layer=6]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "T",
    "S",
    "K"
FROM CTE_2HC1ZP5A_5
ORDER BY "ID"
/* END_OF_QUERY reference: default */
