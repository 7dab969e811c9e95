/* START_OF_QUERY reference: default */
WITH
CTE_2WK26QBK_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 2), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS BIGINT))] AS ROW("field_1" BIGINT, "field_2" BIGINT)[]) AS "L",
        STRUCT_PACK("a" := 5, "field_2" := CAST(5 * 2 AS BIGINT)) AS "N",
        STRUCT_PACK("field_1" := CAST(1 + 1 AS BIGINT), "field_2" := 2) AS "R"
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
