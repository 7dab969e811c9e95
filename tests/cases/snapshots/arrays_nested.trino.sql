/* START_OF_QUERY reference: default */
WITH
CTE_26ZRQH5A_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[
                    CAST(ARRAY[1, 2] AS ARRAY(BIGINT)),
                    CAST(ARRAY[3] AS ARRAY(BIGINT))
                ] AS ARRAY(ARRAY(BIGINT)))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(ARRAY(BIGINT)))), CAST(ROW(2, CAST(
                ARRAY[]
                AS ARRAY(ARRAY(BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ARRAY(BIGINT)))), CAST(ROW(3, CAST(NULL AS ARRAY(ARRAY(BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ARRAY(BIGINT)))), CAST(ROW(4,
                    CAST(ARRAY[CAST(
                        ARRAY[]
                        AS ARRAY(BIGINT)),
                        CAST(ARRAY[4, CAST(NULL AS BIGINT)] AS ARRAY(BIGINT))
                    ] AS ARRAY(ARRAY(BIGINT)))
                ) AS ROW(field_1 BIGINT, field_2 ARRAY(ARRAY(BIGINT))))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(ARRAY(BIGINT)))))
        ) AS t1("K", "NESTED")
    )
),
CTE_26ZRQH5A_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("NESTED" AS ARRAY(ARRAY(BIGINT))) AS "NESTED"
    FROM CTE_26ZRQH5A_0
),
CTE_26ZRQH5A_2 AS (
    SELECT FLATTEN("NESTED") AS "FLAT",
        CAST("K" + 0 AS BIGINT) AS "ID",
        CARDINALITY(ELEMENT_AT("NESTED", NULLIF(1, 0))) AS "INNER_N",
        ELEMENT_AT(ELEMENT_AT("NESTED", NULLIF(-1, 0)), NULLIF(1, 0)) AS "LAST_INNER_FIRST"
    FROM CTE_26ZRQH5A_1
),
CTE_26ZRQH5A_3 AS (
    SELECT CARDINALITY("FLAT") AS "FLAT_N",
        IF(cardinality(filter("FLAT", __vl_x -> __vl_x IS NOT NULL)) = 0, NULL, reduce(filter("FLAT", __vl_x -> __vl_x IS NOT NULL), CAST(0 AS BIGINT), (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)) AS "FLAT_TOTAL",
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
