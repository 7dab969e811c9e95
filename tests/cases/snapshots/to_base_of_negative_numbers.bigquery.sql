/* START_OF_QUERY reference: default */
WITH
CTE_ZXXKTHJG_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[-255, -1, 0, 10, CAST(NULL AS INT64)] AS ARRAY<INT64>)
        ) AS `I`
    )
),
CTE_ZXXKTHJG_1 AS (
    SELECT CAST(`I` AS INT64) AS `I`
    FROM CTE_ZXXKTHJG_0
),
CTE_ZXXKTHJG_2 AS (
    SELECT CONCAT(IF(`I` < 0, '-', ''), CASE 2
        WHEN 16 THEN UPPER(FORMAT('%x', ABS(`I`)))
        WHEN 8 THEN FORMAT('%o', ABS(`I`))
        WHEN 2 THEN (
            SELECT STRING_AGG(CAST(MOD(CAST(FLOOR(ABS(`I`) / POW(2, n)) AS INT64), 2) AS STRING), '' ORDER BY n DESC)
            FROM UNNEST(GENERATE_ARRAY(0, 63)) AS n
            WHERE POW(2, n) <= ABS(`I`) OR n = 0
        )
    END) AS `BIN`,
        CONCAT(IF(`I` < 0, '-', ''), CASE 16
            WHEN 16 THEN UPPER(FORMAT('%x', ABS(`I`)))
            WHEN 8 THEN FORMAT('%o', ABS(`I`))
            WHEN 2 THEN (
                SELECT STRING_AGG(CAST(MOD(CAST(FLOOR(ABS(`I`) / POW(2, n)) AS INT64), 2) AS STRING), '' ORDER BY n DESC)
                FROM UNNEST(GENERATE_ARRAY(0, 63)) AS n
                WHERE POW(2, n) <= ABS(`I`) OR n = 0
            )
        END) AS `HEX`,
        `I`
    FROM CTE_ZXXKTHJG_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `I`,
    `HEX`,
    `BIN`
FROM CTE_ZXXKTHJG_2
ORDER BY `I` NULLS LAST
/* END_OF_QUERY reference: default */
