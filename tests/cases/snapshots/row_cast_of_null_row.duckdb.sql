/* START_OF_QUERY reference: default */
WITH
CTE_2QM1EX9A_0 AS (
    SELECT CASE
        WHEN CAST(NULL AS ROW("a" BIGINT)) IS NULL THEN NULL
        ELSE row(CAST(NULL AS ROW("a" BIGINT))['a'])::ROW("b" BIGINT)
    END AS "C",
        CASE
            WHEN STRUCT_PACK("a" := 2) IS NULL THEN NULL
            ELSE row(STRUCT_PACK("a" := 2)['a'])::ROW("b" BIGINT)
        END AS "D",
        CAST(NULL AS ROW("a" BIGINT)[]) AS "Y"
),
CTE_2QM1EX9A_1 AS (
    SELECT CASE
        WHEN "Y" IS NULL THEN NULL
        ELSE list_zip([item.a FOR item IN "Y"])::ROW("a" DOUBLE)[]
    END AS "E",
        "C",
        "D"
    FROM CTE_2QM1EX9A_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D",
    "E"
FROM CTE_2QM1EX9A_1
/* END_OF_QUERY reference: default */
