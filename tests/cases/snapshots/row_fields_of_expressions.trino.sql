/* START_OF_QUERY reference: default */
WITH
CTE_2WK26QBK_0 AS (
    SELECT 5 AS "A",
        CAST(ARRAY[CAST(ROW(1, 2) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(3, CAST(NULL AS BIGINT)) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT))) AS "L",
        CAST(ROW(CAST(1 + 1 AS BIGINT), 2) AS ROW(field_1 BIGINT, field_2 BIGINT)) AS "R"
),
CTE_2WK26QBK_1 AS (
    SELECT CAST(ROW("A", CAST("A" * 2 AS BIGINT)) AS ROW(a BIGINT, field_2 BIGINT)) AS "N",
        "L",
        "R"
    FROM CTE_2WK26QBK_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "R",
    "L",
    "N"
FROM CTE_2WK26QBK_1
/* END_OF_QUERY reference: default */
