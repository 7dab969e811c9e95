/* START_OF_QUERY reference: default */
WITH
CTE_2BEDTAWS_0 AS (
    SELECT CASE
        WHEN STRUCT_PACK("a" := 1, "c'd" := 'p') IS NULL THEN NULL
        ELSE row(STRUCT_PACK("a" := 1, "c'd" := 'p')['a'], STRUCT_PACK("a" := 1, "c'd" := 'p')['c''d'])::ROW("x" DOUBLE, "y" VARCHAR)
    END AS "R",
        CAST(ARRAY[STRUCT_PACK("user.id" := 1, "b" := 'p', "order" := 2)] AS ROW("user.id" BIGINT, "b" VARCHAR, "order" BIGINT)[]) AS "UNNAMED_FEATURE_UH2QWB"
),
CTE_2BEDTAWS_1 AS (
    SELECT [CASE
        WHEN item IS NULL THEN NULL
        ELSE row(item."user.id", item.b, item."order")
    END FOR item IN "UNNAMED_FEATURE_UH2QWB"]::ROW("x" DOUBLE, "y" VARCHAR, "z" BIGINT)[] AS "L",
        "R"
    FROM CTE_2BEDTAWS_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "L",
    "R"
FROM CTE_2BEDTAWS_1
/* END_OF_QUERY reference: default */
