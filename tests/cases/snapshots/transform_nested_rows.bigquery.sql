/* START_OF_QUERY reference: default */
WITH
CTE_2TJKQW5P_0 AS (
    SELECT CAST(ARRAY[CAST(STRUCT(CAST(STRUCT(1) AS STRUCT<x INT64>), 'a') AS STRUCT<inner_r STRUCT<x INT64>, s STRING>), CAST(STRUCT(CAST(STRUCT(2) AS STRUCT<x INT64>), 'b') AS STRUCT<inner_r STRUCT<x INT64>, s STRING>)] AS ARRAY<STRUCT<inner_r STRUCT<x INT64>, s STRING>>) AS `ITEMS`
),
CTE_2TJKQW5P_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT st.INNER_R as INNER_R,
            st.S as S
        FROM (
            SELECT ANY_VALUE(ITEMS) AS ITEMS
            FROM CTE_2TJKQW5P_0
        ) AS src,
            UNNEST(ITEMS) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2S5TA9GX_0 AS (
            (
                SELECT t2.`INNER_R`,
                    t2.`S`
                FROM (
                    SELECT AS STRUCT "INNER_R",
                        "S"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2S5TA9GX_1 AS (
            SELECT CAST(`INNER_R` AS STRUCT<x INT64>) AS `INNER_R`,
                CAST(`S` AS STRING) AS `S`
            FROM CTE_2S5TA9GX_0
        ),
        CTE_2S5TA9GX_2 AS (
            SELECT `S` AS `V`,
                CAST(
                    `INNER_R`.`X`
                    as INT64) AS `W`
            FROM CTE_2S5TA9GX_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `V`,
            `W`
        FROM CTE_2S5TA9GX_2
        ORDER BY `V`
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
                STRUCT(`V` AS v, `W` AS w)
                ORDER BY `V`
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
