/* START_OF_QUERY reference: default */
WITH
CTE_2455PHZ5_0 AS (
    (
        SELECT t['field_1'] as "X",
            t['field_2'] as "Y"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := DOUBLE '2.7', "field_2" := CAST(ROUND(2.7, 1) AS DECIMAL(2, 1))), STRUCT_PACK("field_1" := DOUBLE '-2.7', "field_2" := CAST(ROUND(-2.7, 1) AS DECIMAL(2, 1))), STRUCT_PACK("field_1" := DOUBLE '2.5', "field_2" := CAST(ROUND(2.5, 1) AS DECIMAL(2, 1))), STRUCT_PACK("field_1" := DOUBLE '-0.5', "field_2" := CAST(ROUND(-0.5, 1) AS DECIMAL(2, 1))), STRUCT_PACK("field_1" := DOUBLE '3.5', "field_2" := CAST(ROUND(3.5, 1) AS DECIMAL(2, 1)))] AS ROW("field_1" DOUBLE, "field_2" DECIMAL(2, 1))[])
            ) as t
        )
    )
),
CTE_2455PHZ5_1 AS (
    SELECT CAST("X" AS DOUBLE) AS "X",
        CAST("Y" AS DECIMAL(2, 1)) AS "Y"
    FROM CTE_2455PHZ5_0
),
CTE_2455PHZ5_2 AS (
    SELECT CAST(TRUNC("X") AS BIGINT) AS "C",
        CAST(TRUNC("Y") AS BIGINT) AS "D",
        CAST(TRUNC("X") AS BIGINT) AS "P",
        TRY_CAST(TRUNC("X") AS BIGINT) AS "T",
        CAST(TRUNC("X") AS BIGINT) AS "U",
        "X"
    FROM CTE_2455PHZ5_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "X",
    "C",
    "P",
    "T",
    "U",
    "D"
FROM CTE_2455PHZ5_2
ORDER BY "X"
/* END_OF_QUERY reference: default */
