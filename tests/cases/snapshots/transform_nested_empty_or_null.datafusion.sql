/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT make_array(NAMED_STRUCT('k', 1, 'vs', make_array(NAMED_STRUCT('v', 5), NAMED_STRUCT('v', 6))), NAMED_STRUCT('k', 2, 'vs', CAST(make_array() AS ARRAY<STRUCT<v BIGINT>>)), NAMED_STRUCT('k', 3, 'vs', CAST(NULL AS ARRAY<STRUCT<v BIGINT>>))) AS "ITEMS"
),
CTE_2TJKQW5P_1 AS (
    WITH
    "CTE_SOURCE_T" AS (
        WITH
        UNNESTING AS (
            SELECT unnest("ITEMS") as st
            FROM (
                SELECT FIRST_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2TJKQW5P_0
            ) AS src
        )
        SELECT st.K as "K",
            st.VS as "VS"
        FROM UNNESTING
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_4P78GHDE_0 AS (
            (
                SELECT t2."K",
                    t2."VS"
                FROM (
                    SELECT "K",
                        "VS"
                    FROM "CTE_SOURCE_T"
                ) AS t2
            )
        ),
        CTE_4P78GHDE_1 AS (
            SELECT CAST("K" AS BIGINT) AS "K",
                CAST("VS" AS ARRAY<STRUCT<v BIGINT>>) AS "VS"
            FROM CTE_4P78GHDE_0
        ),
        CTE_4P78GHDE_2 AS (
            WITH
            "CTE_SOURCE_WS" AS (
                WITH
                UNNESTING AS (
                    SELECT "K",
                        "VS",
                        unnest("VS") as st
                    FROM (
                        SELECT "VS",
                            FIRST_VALUE("K") AS "K"
                        FROM CTE_4P78GHDE_1
                        GROUP BY "VS"
                    ) AS src
                )
                SELECT "K",
                    "VS",
                    st.V as "V"
                FROM UNNESTING
            ),
            TRANSFORMATION AS (
                /* START_OF_QUERY reference: WS */
                WITH
                CTE_3SJXESW5_0 AS (
                    (
                        SELECT t2."K",
                            t2."VS",
                            t2."V"
                        FROM (
                            SELECT "K",
                                "VS",
                                "V"
                            FROM "CTE_SOURCE_WS"
                        ) AS t2
                    )
                ),
                CTE_3SJXESW5_1 AS (
                    SELECT CAST("K" AS BIGINT) AS "K",
                        CAST("V" AS BIGINT) AS "V",
                        CAST("VS" AS ARRAY<STRUCT<v BIGINT>>) AS "VS"
                    FROM CTE_3SJXESW5_0
                ),
                CTE_3SJXESW5_2 AS (
                    SELECT CAST("V" + 1 AS BIGINT) AS "W",
                        "VS"
                    FROM CTE_3SJXESW5_1
                )
                /*
reference = WS [final layer=3]
CteTypeEnum.FINAL
*/
                SELECT "W",
                    "VS"
                FROM CTE_3SJXESW5_2
                /* END_OF_QUERY reference: WS */
                ),
            PACKING AS (
                SELECT FIRST_VALUE("VS") AS "VS",
                    ARRAY_SLICE(
                        ARRAY_AGG(
                            named_struct('w', CAST("W" AS BIGINT))
                        ),
                        1,
                        9999999
                    ) AS "WS"
                FROM TRANSFORMATION
                GROUP BY "VS"
            )
            SELECT s."VS",
                s."K",
                CASE
                    WHEN s."VS" IS NULL THEN NULL
                    WHEN cardinality(s."VS") = 0 THEN ARRAY[]
                    ELSE COALESCE(p."WS", ARRAY[])
                END AS "WS"
            FROM CTE_4P78GHDE_1 s
            LEFT JOIN PACKING p ON (p."VS" IS NOT DISTINCT FROM s."VS")
        ),
        CTE_4P78GHDE_3 AS (
            SELECT "K" AS "KK",
                "WS"
            FROM CTE_4P78GHDE_2
        )
        /*
reference = T [final layer=4]
CteTypeEnum.FINAL
*/
        SELECT "KK",
            "WS"
        FROM CTE_4P78GHDE_3
        ORDER BY "KK"
        /* END_OF_QUERY reference: T */
        )
    SELECT CASE
        WHEN s."ITEMS" IS NULL THEN NULL
        WHEN cardinality(s."ITEMS") = 0 THEN ARRAY[]
        ELSE COALESCE(p."T", ARRAY[])
    END AS "T"
    FROM CTE_2TJKQW5P_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                named_struct('kk', CAST("KK" AS BIGINT), 'ws', CAST("WS" AS ARRAY<STRUCT<w BIGINT>>))
                ORDER BY "KK"
            ),
            1,
            9999999
        ) AS "T"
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
