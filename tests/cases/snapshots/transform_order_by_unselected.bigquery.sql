/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(1, 5) AS STRUCT<qty INT64, w INT64>), CAST(STRUCT(3, 1) AS STRUCT<qty INT64, w INT64>), CAST(STRUCT(2, 3) AS STRUCT<qty INT64, w INT64>)] AS ARRAY<STRUCT<qty INT64, w INT64>>) AS `ITEMS`
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT st.QTY as QTY,
            st.W as W
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2TJKQW5P_0
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_BHSFCPE8_0 AS (
            (
                SELECT t2.`QTY`,
                    t2.`W`
                FROM (
                    SELECT AS STRUCT "QTY",
                        "W"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_BHSFCPE8_1 AS (
            SELECT CAST(`QTY` AS INT64) AS `QTY`,
                CAST(`W` AS INT64) AS `W`
            FROM CTE_BHSFCPE8_0
        ),
        CTE_BHSFCPE8_2 AS (
            SELECT CAST(`QTY` + 1 AS INT64) AS `Q`,
                `W`
            FROM CTE_BHSFCPE8_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `Q`,
            `W`
        FROM CTE_BHSFCPE8_2
        ORDER BY `W`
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
                STRUCT(`Q` AS q)
                ORDER BY `W`
            ), 0, 1) AS T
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
