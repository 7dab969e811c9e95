/* START_OF_QUERY reference: default */
WITH
CTE_2G2NSVEF_0 AS (
    (
        SELECT field_1 as `ID`,
            field_2 as `ITEMS`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, CAST(
                    ARRAY[]
                    AS ARRAY<STRUCT<q INT64>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(2, CAST(
                        ARRAY[]
                        AS ARRAY<STRUCT<q INT64>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(3,
                            CAST(ARRAY[CAST(STRUCT(5) AS STRUCT<q INT64>)] AS ARRAY<STRUCT<q INT64>>)
                        ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(4,
                            CAST(ARRAY[CAST(STRUCT(6) AS STRUCT<q INT64>)] AS ARRAY<STRUCT<q INT64>>)
                        ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(5,
                            CAST(ARRAY[CAST(STRUCT(6) AS STRUCT<q INT64>), CAST(STRUCT(7) AS STRUCT<q INT64>)] AS ARRAY<STRUCT<q INT64>>)
                        ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(6,
                            CAST(ARRAY[CAST(STRUCT(6) AS STRUCT<q INT64>), CAST(STRUCT(7) AS STRUCT<q INT64>)] AS ARRAY<STRUCT<q INT64>>)
                        ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>), CAST(STRUCT(7, CAST(NULL AS ARRAY<STRUCT<q INT64>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>)] AS ARRAY<STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<q INT64>>>>)
            )
        )
    )
),
CTE_2G2NSVEF_1 AS (
    SELECT CAST(`ID` AS INT64) AS `ID`,
        CAST(`ITEMS` AS ARRAY<STRUCT<q INT64>>) AS `ITEMS`
    FROM CTE_2G2NSVEF_0
),
CTE_2G2NSVEF_2 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `ID`,
            `ITEMS`,
            st.Q as Q
        FROM (
            SELECT `ITEMS`,
                ANY_VALUE(`ID`) AS `ID`
            FROM CTE_2G2NSVEF_1
            GROUP BY `ITEMS`
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_3NN8Z1QM_0 AS (
            (
                SELECT t2.`ID`,
                    t2.`ITEMS`,
                    t2.`Q`
                FROM (
                    SELECT AS STRUCT "ID",
                        "ITEMS",
                        "Q"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_3NN8Z1QM_1 AS (
            SELECT CAST(`ID` AS INT64) AS `ID`,
                CAST(`ITEMS` AS ARRAY<STRUCT<q INT64>>) AS `ITEMS`,
                CAST(`Q` AS INT64) AS `Q`
            FROM CTE_3NN8Z1QM_0
        ),
        CTE_3NN8Z1QM_2 AS (
            SELECT `Q` AS `O`,
                `ITEMS`
            FROM CTE_3NN8Z1QM_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `O`,
            `ITEMS`
        FROM CTE_3NN8Z1QM_2
        ORDER BY `O` DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT `ITEMS`,
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT(`O` AS o)
                    ORDER BY `O` DESC
                ),
                0,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY `ITEMS`
    )
    SELECT s.`ITEMS`,
        s.`ID`,
        CASE
            WHEN s.`ITEMS` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2G2NSVEF_1 s
    LEFT JOIN PACKING p ON (p.`ITEMS` IS NOT DISTINCT FROM s.`ITEMS`)
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `T`
FROM CTE_2G2NSVEF_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
