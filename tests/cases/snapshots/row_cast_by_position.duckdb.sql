/* START_OF_QUERY reference: default */
WITH
CTE_224V1RDS_0 AS (
    SELECT row(STRUCT_PACK("y" := STRUCT_PACK("x" := 1))['y'])::ROW("z" ROW("x" DOUBLE)) AS "N",
        row(STRUCT_PACK("a" := 1, "b" := 'x')['a'], STRUCT_PACK("a" := 1, "b" := 'x')['b'])::ROW("b" VARCHAR, "a" VARCHAR) AS "S",
        row(STRUCT_PACK("p" := '7', "q" := '8')['p'], STRUCT_PACK("p" := '7', "q" := '8')['q'])::ROW("q" BIGINT, "r" BIGINT) AS "T"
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
