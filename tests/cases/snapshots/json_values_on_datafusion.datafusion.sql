/* START_OF_QUERY reference: default */
WITH
CTE_2VK63KS7_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array('{"a": 1}', '[1, "x"]')) AS t1("X")
    )
),
CTE_2VK63KS7_1 AS (
    SELECT CAST(NULL AS VARCHAR) AS "N",
        CAST("X" AS VARCHAR) AS "X"
    FROM CTE_2VK63KS7_0
),
CTE_2VK63KS7_2 AS (
    SELECT "X" AS "J",
        "N"
    FROM CTE_2VK63KS7_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "J",
    "N"
FROM CTE_2VK63KS7_2
/* END_OF_QUERY reference: default */
