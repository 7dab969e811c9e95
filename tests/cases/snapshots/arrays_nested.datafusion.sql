/* START_OF_QUERY reference: default */
WITH
CTE_26ZRQH5A_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', make_array(make_array(1, 2), make_array(3))), NAMED_STRUCT('field_1', 2, 'field_2', CAST(make_array() AS ARRAY<ARRAY<BIGINT>>)), NAMED_STRUCT('field_1', 3, 'field_2', CAST(NULL AS ARRAY<ARRAY<BIGINT>>)), NAMED_STRUCT('field_1', 4, 'field_2', make_array(CAST(make_array() AS ARRAY<BIGINT>), make_array(4, CAST(NULL AS BIGINT))))))) AS t1("K", "NESTED")
    )
),
CTE_26ZRQH5A_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("NESTED" AS ARRAY<ARRAY<BIGINT>>) AS "NESTED"
    FROM CTE_26ZRQH5A_0
),
CTE_26ZRQH5A_2 AS (
    SELECT FLATTEN("NESTED") AS "FLAT",
        CAST("K" + 0 AS BIGINT) AS "ID",
        CAST(ARRAY_LENGTH(ARRAY_ELEMENT("NESTED", 1), 1) AS BIGINT) AS "INNER_N",
        ARRAY_ELEMENT(ARRAY_ELEMENT("NESTED", -1), 1) AS "LAST_INNER_FIRST"
    FROM CTE_26ZRQH5A_1
),
CTE_26ZRQH5A_3 AS (
    SELECT CAST(ARRAY_LENGTH("FLAT", 1) AS BIGINT) AS "FLAT_N",
        CAST(ARRAY_SUM("FLAT") AS BIGINT) AS "FLAT_TOTAL",
        "ID",
        "INNER_N",
        "LAST_INNER_FIRST"
    FROM CTE_26ZRQH5A_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "FLAT_N",
    "FLAT_TOTAL",
    "INNER_N",
    "LAST_INNER_FIRST"
FROM CTE_26ZRQH5A_3
ORDER BY "ID"
/* END_OF_QUERY reference: default */
