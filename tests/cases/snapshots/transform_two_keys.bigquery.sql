/* START_OF_QUERY reference: default */
WITH
CTE_K1G3HFKW_0 AS (
    (
        SELECT `A`,
            ORDINALITY_OFFSET_XXX + 1 AS `N`
        FROM UNNEST(
            CAST(ARRAY[5, 7, 5] AS ARRAY<INT64>)
        ) AS `A` WITH
        OFFSET AS ORDINALITY_OFFSET_XXX
    )
),
CTE_K1G3HFKW_1 AS (
    SELECT CAST(`A` AS INT64) AS `A`,
        CAST(`N` AS INT64) AS `N`
    FROM CTE_K1G3HFKW_0
),
CTE_K1G3HFKW_2 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(`A`) AS STRUCT<q INT64>), CAST(STRUCT(`N`) AS STRUCT<q INT64>)] AS ARRAY<STRUCT<q INT64>>) AS `ITEMS`,
        `A`,
        `N`
    FROM CTE_K1G3HFKW_1
),
CTE_K1G3HFKW_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `N`,
            `A`,
            st.Q as Q
        FROM (
            SELECT `N`,
                `A`,
                ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_K1G3HFKW_2
            GROUP BY `N`,
                `A`
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_237C3KKP_0 AS (
            (
                SELECT t2.`N`,
                    t2.`A`,
                    t2.`Q`
                FROM (
                    SELECT AS STRUCT "N",
                        "A",
                        "Q"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_237C3KKP_1 AS (
            SELECT CAST(`A` AS INT64) AS `A`,
                CAST(`N` AS INT64) AS `N`,
                CAST(`Q` AS INT64) AS `Q`
            FROM CTE_237C3KKP_0
        )
        /*
reference = T [final layer=2]
CteTypeEnum.FINAL
*/
        SELECT `Q`,
            `N`,
            `A`
        FROM CTE_237C3KKP_1
        ORDER BY `Q` DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT `N`,
            `A`,
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT(`Q` AS q)
                    ORDER BY `Q` DESC
                ),
                0,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY `N`,
            `A`
    )
    SELECT s.`N`,
        s.`A`,
        CASE
            WHEN s.`ITEMS` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_K1G3HFKW_2 s
    LEFT JOIN PACKING p ON (p.`N` IS NOT DISTINCT FROM s.`N`) AND (p.`A` IS NOT DISTINCT FROM s.`A`)
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `T`
FROM CTE_K1G3HFKW_3
ORDER BY `N`
/* END_OF_QUERY reference: default */
