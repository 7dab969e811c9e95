/* START_OF_QUERY reference: default */
WITH
CTE_2VK63KS7_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[PARSE_JSON('{"a": 1}'), PARSE_JSON('[1, "x"]')] AS ARRAY<JSON>)
        ) AS `X`
    )
),
CTE_2VK63KS7_1 AS (
    SELECT CAST(NULL AS JSON) AS `N`,
        CAST(`X` AS JSON) AS `X`
    FROM CTE_2VK63KS7_0
),
CTE_2VK63KS7_2 AS (
    SELECT `X` AS `J`,
        `N`
    FROM CTE_2VK63KS7_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `J`,
    `N`
FROM CTE_2VK63KS7_2
/* END_OF_QUERY reference: default */
