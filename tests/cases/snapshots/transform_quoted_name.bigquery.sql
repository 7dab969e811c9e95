/* START_OF_QUERY reference: default */
WITH
CTE_2PXEZWME_0 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(1, 2) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(3, 4) AS STRUCT<qty INT64, price INT64>)] AS ARRAY<STRUCT<qty INT64, price INT64>>) AS `ITEMS`
),
CTE_2PXEZWME_1 AS (
    WITH
    `CTE_SOURCE_T__X` AS (
        SELECT st.QTY as QTY,
            st.PRICE as PRICE
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2PXEZWME_0
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T.X */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2.`QTY`,
                    t2.`PRICE`
                FROM (
                    SELECT AS STRUCT "QTY",
                        "PRICE"
                    FROM `CTE_SOURCE_T__X`
                ) AS t2
            )
        ),
        CTE_5MP12C6D_1 AS (
            SELECT CAST(`PRICE` AS INT64) AS `PRICE`,
                CAST(`QTY` AS INT64) AS `QTY`
            FROM CTE_5MP12C6D_0
        ),
        CTE_5MP12C6D_2 AS (
            SELECT CAST(`QTY` * `PRICE` AS INT64) AS `AMOUNT`
            FROM CTE_5MP12C6D_1
        )
        /*
reference = T.X [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `AMOUNT`
        FROM CTE_5MP12C6D_2
        /* END_OF_QUERY reference: T.X */
        )
    SELECT CASE
        WHEN s.`ITEMS` IS NULL THEN NULL
        WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
        ELSE COALESCE(p.`T__X`, ARRAY[])
    END AS `T__X`
    FROM CTE_2PXEZWME_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT(`AMOUNT` AS amount)
            ),
            0,
            9999999
        ) AS `T__X`
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `T__X`
FROM CTE_2PXEZWME_1
/* END_OF_QUERY reference: default */
