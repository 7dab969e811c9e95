/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(1, 2) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(3, 4) AS STRUCT<qty INT64, price INT64>)] AS ARRAY<STRUCT<qty INT64, price INT64>>) AS `ITEMS`
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT st.QTY as QTY,
            st.PRICE as PRICE
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2TJKQW5P_0
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2.`QTY`,
                    t2.`PRICE`
                FROM (
                    SELECT AS STRUCT "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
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
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `AMOUNT`
        FROM CTE_5MP12C6D_2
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
                STRUCT(`AMOUNT` AS amount)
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
