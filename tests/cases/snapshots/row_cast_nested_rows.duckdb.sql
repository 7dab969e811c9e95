/* START_OF_QUERY reference: default */
WITH
CTE_FGGET7VE_0 AS (
    SELECT CASE
        WHEN STRUCT_PACK("r" := STRUCT_PACK("a" := 1, "b" := 2)) IS NULL THEN NULL
        ELSE row(CASE
            WHEN STRUCT_PACK("r" := STRUCT_PACK("a" := 1, "b" := 2))['r'] IS NULL THEN NULL
            ELSE row(STRUCT_PACK("r" := STRUCT_PACK("a" := 1, "b" := 2))['r']['a'], STRUCT_PACK("r" := STRUCT_PACK("a" := 1, "b" := 2))['r']['b'])
        END)::ROW("r" ROW("b" BIGINT, "a" BIGINT))
    END AS "P",
        CASE
            WHEN STRUCT_PACK("y" := STRUCT_PACK("x" := 1, "q" := 2), "s" := 'k') IS NULL THEN NULL
            ELSE row(CASE
                WHEN STRUCT_PACK("y" := STRUCT_PACK("x" := 1, "q" := 2), "s" := 'k')['y'] IS NULL THEN NULL
                ELSE row(STRUCT_PACK("y" := STRUCT_PACK("x" := 1, "q" := 2), "s" := 'k')['y']['x'], STRUCT_PACK("y" := STRUCT_PACK("x" := 1, "q" := 2), "s" := 'k')['y']['q'])
            END, STRUCT_PACK("y" := STRUCT_PACK("x" := 1, "q" := 2), "s" := 'k')['s'])::ROW("z" ROW("w" DOUBLE, "q" BIGINT), "s" VARCHAR)
        END AS "Q",
        CASE
            WHEN STRUCT_PACK("y" := CAST(NULL AS ROW("x" BIGINT))) IS NULL THEN NULL
            ELSE row(CASE
                WHEN STRUCT_PACK("y" := CAST(NULL AS ROW("x" BIGINT)))['y'] IS NULL THEN NULL
                ELSE row(STRUCT_PACK("y" := CAST(NULL AS ROW("x" BIGINT)))['y']['x'])
            END)::ROW("z" ROW("w" BIGINT))
        END AS "U",
        CASE
            WHEN STRUCT_PACK("l" :=
                CAST(ARRAY[STRUCT_PACK("a" := 1)] AS ROW("a" BIGINT)[])
            ) IS NULL THEN NULL
            ELSE row(STRUCT_PACK("l" :=
                CAST(ARRAY[STRUCT_PACK("a" := 1)] AS ROW("a" BIGINT)[])
            )['l'])::ROW("m" ROW("a" DOUBLE)[])
        END AS "V"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "P",
    "Q",
    "U",
    "V"
FROM CTE_FGGET7VE_0
/* END_OF_QUERY reference: default */
