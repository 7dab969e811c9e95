/* START_OF_QUERY reference: default */
WITH
CTE_2ZV1PM1B_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3] AS ARRAY<INT64>)
        ) AS `X`
    )
),
CTE_2ZV1PM1B_1 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(1, 2) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(3, 4) AS STRUCT<qty INT64, price INT64>)] AS ARRAY<STRUCT<qty INT64, price INT64>>) AS `ITEMS`,
        CAST(`X` AS INT64) AS `X`
    FROM CTE_2ZV1PM1B_0
),
CTE_2ZV1PM1B_2 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `X`,
            st.QTY as QTY,
            st.PRICE as PRICE
        FROM (
            SELECT ANY_VALUE(`X`) AS `X`,
                ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2ZV1PM1B_1
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_5MP12C6D_0 AS (
            (
                SELECT t2.`X`,
                    t2.`QTY`,
                    t2.`PRICE`
                FROM (
                    SELECT AS STRUCT "X",
                        "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_5MP12C6D_1 AS (
            SELECT CAST(`PRICE` AS INT64) AS `PRICE`,
                CAST(`QTY` AS INT64) AS `QTY`,
                CAST(`X` AS INT64) AS `X`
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
        ORDER BY `AMOUNT`
        /* END_OF_QUERY reference: T */
        )
    SELECT s.`X`,
        CASE
            WHEN s.`ITEMS` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2ZV1PM1B_1 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT(`AMOUNT` AS amount)
                ORDER BY `AMOUNT`
            ),
            0,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `T`
FROM CTE_2ZV1PM1B_2
ORDER BY `X`
/* END_OF_QUERY reference: default */
