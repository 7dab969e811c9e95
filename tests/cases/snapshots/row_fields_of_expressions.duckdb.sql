/* START_OF_QUERY reference: default */
WITH
CTE_2WK26QBK_0 AS (
    SELECT 5 AS "A",
        CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 2), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS BIGINT))] AS ROW("field_1" BIGINT, "field_2" BIGINT)[]) AS "L",
        STRUCT_PACK("field_1" := CAST(1 + 1 AS BIGINT), "field_2" := 2) AS "R"
),
CTE_2WK26QBK_1 AS (
    SELECT STRUCT_PACK("a" := "A", "field_2" := CAST("A" * 2 AS BIGINT)) AS "N",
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
