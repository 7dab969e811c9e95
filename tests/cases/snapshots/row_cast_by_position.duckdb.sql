/* START_OF_QUERY reference: default */
WITH
CTE_224V1RDS_0 AS (
    SELECT CASE
        WHEN STRUCT_PACK("y" := STRUCT_PACK("x" := 1)) IS NULL THEN NULL
        ELSE row(STRUCT_PACK("y" := STRUCT_PACK("x" := 1))['y'])::ROW("z" ROW("x" DOUBLE))
    END AS "N",
        CASE
            WHEN STRUCT_PACK("a" := 1, "b" := 'x') IS NULL THEN NULL
            ELSE row(STRUCT_PACK("a" := 1, "b" := 'x')['a'], STRUCT_PACK("a" := 1, "b" := 'x')['b'])::ROW("b" VARCHAR, "a" VARCHAR)
        END AS "S",
        CASE
            WHEN STRUCT_PACK("p" := '7', "q" := '8') IS NULL THEN NULL
            ELSE row(STRUCT_PACK("p" := '7', "q" := '8')['p'], STRUCT_PACK("p" := '7', "q" := '8')['q'])::ROW("q" BIGINT, "r" BIGINT)
        END AS "T"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "S",
    "T",
    "N"
FROM CTE_224V1RDS_0
/* END_OF_QUERY reference: default */
