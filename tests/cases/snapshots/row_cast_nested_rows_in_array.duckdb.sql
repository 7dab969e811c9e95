/* START_OF_QUERY reference: default */
WITH
CTE_2Z6PYH7Z_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("r" := STRUCT_PACK("a" := 3, "b" := 4)), STRUCT_PACK("r" := CAST(NULL AS ROW("a" BIGINT, "b" BIGINT)))] AS ROW("r" ROW("a" BIGINT, "b" BIGINT))[]) AS "UNNAMED_FEATURE_6MAD3C"
),
CTE_2Z6PYH7Z_1 AS (
    SELECT [CASE
        WHEN item IS NULL THEN NULL
        ELSE row(CASE
            WHEN item.r IS NULL THEN NULL
            ELSE row(item.r['a'], item.r['b'])
        END)
    END FOR item IN "UNNAMED_FEATURE_6MAD3C"]::ROW("r" ROW("b" BIGINT, "a" BIGINT))[] AS "W"
    FROM CTE_2Z6PYH7Z_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "W"
FROM CTE_2Z6PYH7Z_1
/* END_OF_QUERY reference: default */
