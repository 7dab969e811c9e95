/* START_OF_QUERY reference: default */
WITH
CTE_2WK26QBK_0 AS (
    SELECT make_array(NAMED_STRUCT('field_1', 1, 'field_2', 2), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS BIGINT))) AS "L",
        NAMED_STRUCT('a', 5, 'field_2', CAST(5 * 2 AS BIGINT)) AS "N",
        NAMED_STRUCT('field_1', CAST(1 + 1 AS BIGINT), 'field_2', 2) AS "R"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "L",
    "N"
FROM CTE_2WK26QBK_0
/* END_OF_QUERY reference: default */
