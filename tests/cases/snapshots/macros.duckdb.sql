/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT CAST(CAST(3 * 10 AS BIGINT) + 4 AS BIGINT) AS "R",
        5 AS "X"
),
CTE_Q9YJQETU_1 AS (
    SELECT CAST(CAST("X" * 10 AS BIGINT) + CAST("X" + 1 AS BIGINT) AS BIGINT) AS "T",
        "R"
    FROM CTE_Q9YJQETU_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "R",
    "T"
FROM CTE_Q9YJQETU_1
/* END_OF_QUERY reference: default */
