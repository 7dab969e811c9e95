/* START_OF_QUERY reference: default */
WITH
CTE_XW7WMCFC_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2] AS ARRAY<INT64>)
        ) AS `UID`
    )
),
CTE_XW7WMCFC_1 AS (
    SELECT CAST(`UID` AS INT64) AS `UID`
    FROM CTE_XW7WMCFC_0
),
CTE_XW7WMCFC_2 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(`UID`, 5) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(CAST(`UID` * 10 AS INT64), 4) AS STRUCT<qty INT64, price INT64>)] AS ARRAY<STRUCT<qty INT64, price INT64>>) AS `ITEMS`,
        `UID`
    FROM CTE_XW7WMCFC_1
),
CTE_XW7WMCFC_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `UID`,
            st.QTY as QTY,
            st.PRICE as PRICE
        FROM (
            SELECT `UID`,
                ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_XW7WMCFC_2
            GROUP BY `UID`
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2DNRJ51P_0 AS (
            (
                SELECT t2.`UID`,
                    t2.`QTY`,
                    t2.`PRICE`
                FROM (
                    SELECT AS STRUCT "UID",
                        "QTY",
                        "PRICE"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2DNRJ51P_1 AS (
            SELECT CAST(`PRICE` AS INT64) AS `PRICE`,
                CAST(`QTY` AS INT64) AS `QTY`,
                CAST(`UID` AS INT64) AS `UID`
            FROM CTE_2DNRJ51P_0
        ),
        CTE_2DNRJ51P_2 AS (
            SELECT CAST(SUM(`QTY`) OVER (PARTITION BY `UID` ORDER BY (`PRICE`) IS NULL, `PRICE` ROWS UNBOUNDED PRECEDING) AS INT64) AS `RUNNING`,
                `PRICE`,
                `QTY`,
                `UID`
            FROM CTE_2DNRJ51P_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `QTY`,
            `RUNNING`,
            `UID`,
            `PRICE`
        FROM CTE_2DNRJ51P_2
        ORDER BY `PRICE`
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT `UID`,
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT(`QTY` AS qty, `RUNNING` AS running)
                    ORDER BY `PRICE`
                ),
                0,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY `UID`
    )
    SELECT s.`UID`,
        CASE
            WHEN s.`ITEMS` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`ITEMS`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_XW7WMCFC_2 s
    LEFT JOIN PACKING p ON (p.`UID` IS NOT DISTINCT FROM s.`UID`)
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `UID`,
    `T`
FROM CTE_XW7WMCFC_3
ORDER BY `UID`
/* END_OF_QUERY reference: default */
