/* START_OF_QUERY reference: default */
WITH
CTE_WXMWKAVR_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[DOUBLE '1.0', DOUBLE '0.0'] AS ARRAY(DOUBLE)),
                CAST(ARRAY[DOUBLE '1.0', DOUBLE '1.0'] AS ARRAY(DOUBLE))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE))), CAST(ROW(2,
                CAST(ARRAY[DOUBLE '3.0', DOUBLE '4.0'] AS ARRAY(DOUBLE)),
                CAST(ARRAY[DOUBLE '4.0', DOUBLE '3.0'] AS ARRAY(DOUBLE))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE))), CAST(ROW(3,
                CAST(ARRAY[DOUBLE '1.0', DOUBLE '-2.0', DOUBLE '2.0'] AS ARRAY(DOUBLE)),
                CAST(ARRAY[DOUBLE '-1.0', DOUBLE '2.0', DOUBLE '-2.0'] AS ARRAY(DOUBLE))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE))), CAST(ROW(4,
                CAST(ARRAY[DOUBLE '1.0', DOUBLE '2.0'] AS ARRAY(DOUBLE)),
                CAST(ARRAY[DOUBLE '0.0', DOUBLE '0.0'] AS ARRAY(DOUBLE))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE))), CAST(ROW(5, CAST(NULL AS ARRAY(DOUBLE)),
                CAST(ARRAY[DOUBLE '1.0', DOUBLE '2.0'] AS ARRAY(DOUBLE))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE)))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(DOUBLE), field_3 ARRAY(DOUBLE))))
        ) AS t1("K", "U", "V")
    )
),
CTE_WXMWKAVR_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("U" AS ARRAY(DOUBLE)) AS "U",
        CAST("V" AS ARRAY(DOUBLE)) AS "V"
    FROM CTE_WXMWKAVR_0
),
CTE_WXMWKAVR_2 AS (
    SELECT CAST("K" + 0 AS BIGINT) AS "ID",
        (REDUCE(TRANSFORM(ZIP("U", "V"), __vl_x -> __vl_x[1] * __vl_x[2]), DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s) / NULLIF(SQRT(REDUCE(TRANSFORM("U", __vl_x -> POWER(__vl_x, 2)), DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)) * SQRT(REDUCE(TRANSFORM("V", __vl_x -> POWER(__vl_x, 2)), DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)), 0)) AS "SIMILARITY"
    FROM CTE_WXMWKAVR_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "SIMILARITY"
FROM CTE_WXMWKAVR_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
