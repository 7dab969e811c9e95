/* START_OF_QUERY reference: default */
WITH
CTE_2VBGFME4_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[3, 1, 2, 3] AS ARRAY(BIGINT))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(BIGINT))), CAST(ROW(2, CAST(
                ARRAY[]
                AS ARRAY(BIGINT))) AS ROW(field_1 BIGINT, field_2 ARRAY(BIGINT))), CAST(ROW(3, CAST(NULL AS ARRAY(BIGINT))) AS ROW(field_1 BIGINT, field_2 ARRAY(BIGINT))), CAST(ROW(4,
                    CAST(ARRAY[CAST(NULL AS BIGINT), 2, CAST(NULL AS BIGINT)] AS ARRAY(BIGINT))
                ) AS ROW(field_1 BIGINT, field_2 ARRAY(BIGINT))), CAST(ROW(5,
                    CAST(ARRAY[7] AS ARRAY(BIGINT))
                ) AS ROW(field_1 BIGINT, field_2 ARRAY(BIGINT)))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(BIGINT))))
        ) AS t1("K", "A")
    )
),
CTE_2VBGFME4_1 AS (
    SELECT CAST("A" AS ARRAY(BIGINT)) AS "A",
        CAST("K" AS BIGINT) AS "K"
    FROM CTE_2VBGFME4_0
),
CTE_2VBGFME4_2 AS (
    SELECT CARDINALITY(array_sort(filter(array_distinct("A"), __vl_x -> __vl_x IS NOT NULL))) AS "DISTINCT_N",
        ELEMENT_AT("A", NULLIF(1, 0)) AS "FIRST",
        IF("A" IS NULL OR 2 IS NULL, NULL, coalesce(CONTAINS("A", 2), false)) AS "HAS_2",
        CAST("K" + 0 AS BIGINT) AS "ID",
        ELEMENT_AT("A", NULLIF(-1, 0)) AS "LAST",
        CARDINALITY("A") AS "N",
        IF(cardinality(filter("A", __vl_x -> __vl_x IS NOT NULL)) = 0, NULL, reduce(filter("A", __vl_x -> __vl_x IS NOT NULL), CAST(0 AS BIGINT), (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)) AS "TOTAL"
    FROM CTE_2VBGFME4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "N",
    "DISTINCT_N",
    "FIRST",
    "LAST",
    "HAS_2",
    "TOTAL"
FROM CTE_2VBGFME4_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
