/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(1,
        CAST(ARRAY[CAST(STRUCT(5) AS STRUCT<v INT64>), CAST(STRUCT(6) AS STRUCT<v INT64>)] AS ARRAY<STRUCT<v INT64>>)
    ) AS STRUCT<k INT64, vs ARRAY<STRUCT<v INT64>>>), CAST(STRUCT(2, CAST(
        ARRAY[]
        AS ARRAY<STRUCT<v INT64>>)) AS STRUCT<k INT64, vs ARRAY<STRUCT<v INT64>>>), CAST(STRUCT(3, CAST(NULL AS ARRAY<STRUCT<v INT64>>)) AS STRUCT<k INT64, vs ARRAY<STRUCT<v INT64>>>)] AS ARRAY<STRUCT<k INT64, vs ARRAY<STRUCT<v INT64>>>>) AS `ITEMS`
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT st.K as K,
            st.VS as VS
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2TJKQW5P_0
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_4P78GHDE_0 AS (
            (
                SELECT t2.`K`,
                    t2.`VS`
                FROM (
                    SELECT AS STRUCT "K",
                        "VS"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_4P78GHDE_1 AS (
            SELECT CAST(`K` AS INT64) AS `K`,
                CAST(`VS` AS ARRAY<STRUCT<v INT64>>) AS `VS`
            FROM CTE_4P78GHDE_0
        ),
        CTE_4P78GHDE_2 AS (
            WITH
            CTE_SOURCE_WS AS (
                SELECT `K`,
                    `VS`,
                    st.V as V
                FROM (
                    SELECT `VS`,
                        ANY_VALUE(`K`) AS `K`
                    FROM CTE_4P78GHDE_1
                    GROUP BY `VS`
                ) AS src,
                    UNNEST(VS) as st
            ),
            TRANSFORMATION AS (
                /* START_OF_QUERY reference: WS */
                WITH
                CTE_3SJXESW5_0 AS (
                    (
                        SELECT t2.`K`,
                            t2.`VS`,
                            t2.`V`
                        FROM (
                            SELECT AS STRUCT "K",
                                "VS",
                                "V"
                            FROM CTE_SOURCE_WS
                        ) AS t2
                    )
                ),
                CTE_3SJXESW5_1 AS (
                    SELECT CAST(`K` AS INT64) AS `K`,
                        CAST(`V` AS INT64) AS `V`,
                        CAST(`VS` AS ARRAY<STRUCT<v INT64>>) AS `VS`
                    FROM CTE_3SJXESW5_0
                ),
                CTE_3SJXESW5_2 AS (
                    SELECT CAST(`V` + 1 AS INT64) AS `W`,
                        `VS`
                    FROM CTE_3SJXESW5_1
                )
                /*
reference = WS [final layer=3]
CteTypeEnum.FINAL
*/
                SELECT `W`,
                    `VS`
                FROM CTE_3SJXESW5_2
                /* END_OF_QUERY reference: WS */
                ),
            PACKING AS (
                SELECT `VS`,
                    ARRAY_SLICE(
                        ARRAY_AGG(
                            STRUCT(`W` AS w)
                        ),
                        0,
                        9999999
                    ) AS WS
                FROM TRANSFORMATION
                GROUP BY `VS`
            )
            SELECT s.`VS`,
                s.`K`,
                CASE
                    WHEN s.`VS` IS NULL THEN NULL
                    WHEN ARRAY_LENGTH(s.`VS`) = 0 THEN ARRAY[]
                    ELSE COALESCE(p.WS, ARRAY[])
                END AS WS
            FROM CTE_4P78GHDE_1 s
            LEFT JOIN PACKING p ON (p.`VS` IS NOT DISTINCT FROM s.`VS`)
        ),
        CTE_4P78GHDE_3 AS (
            SELECT `K` AS `KK`,
                `WS`
            FROM CTE_4P78GHDE_2
        )
        /*
reference = T [final layer=4]
CteTypeEnum.FINAL
*/
        SELECT `KK`,
            `WS`
        FROM CTE_4P78GHDE_3
        ORDER BY `KK`
        /* END_OF_QUERY reference: T */
        )
    SELECT CASE
        WHEN s.`ITEMS` IS NULL THEN NULL
        WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
        ELSE COALESCE(p.T, ARRAY[])
    END AS T
    FROM CTE_2TJKQW5P_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT(`KK` AS kk, `WS` AS ws)
                ORDER BY `KK`
            ),
            0,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `T`
FROM CTE_2TJKQW5P_1
/* END_OF_QUERY reference: default */
