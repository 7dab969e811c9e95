/* START_OF_QUERY reference: default */
WITH
CTE_BVJYR6A6_0 AS (
    SELECT CASE
        WHEN CAST(NULL AS ROW("a" BIGINT)) IS NULL THEN NULL
        ELSE row(CAST(NULL AS ROW("a" BIGINT))['a'])::ROW("b" BIGINT)
    END AS "C",
        CASE
            WHEN STRUCT_PACK("a" := 2) IS NULL THEN NULL
            ELSE row(STRUCT_PACK("a" := 2)['a'])::ROW("b" BIGINT)
        END AS "D",
        CAST(ARRAY[STRUCT_PACK("a" := 1), CAST(NULL AS ROW("a" BIGINT))] AS ROW("a" BIGINT)[]) AS "UNNAMED_FEATURE_2RPSBB",
        CAST(NULL AS ROW("a" BIGINT)[]) AS "Y"
),
CTE_BVJYR6A6_1 AS (
    SELECT [CASE
        WHEN item IS NULL THEN NULL
        ELSE row(item.a)
    END FOR item IN "Y"]::ROW("a" DOUBLE)[] AS "E",
        [CASE
            WHEN item IS NULL THEN NULL
            ELSE row(item.a)
        END FOR item IN "UNNAMED_FEATURE_2RPSBB"]::ROW("a" DOUBLE)[] AS "F",
        "C",
        "D"
    FROM CTE_BVJYR6A6_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D",
    "E",
    "F"
FROM CTE_BVJYR6A6_1
/* END_OF_QUERY reference: default */
