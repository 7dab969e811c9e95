/* START_OF_QUERY reference: default */
WITH
CTE_2ZC22NXP_0 AS (
    SELECT CASE
        WHEN STRUCT_PACK("l" :=
            CAST(ARRAY[STRUCT_PACK("a" := 1), CAST(NULL AS ROW("a" BIGINT))] AS ROW("a" BIGINT)[])
        ) IS NULL THEN NULL
        ELSE row([CASE
            WHEN element_1 IS NULL THEN NULL
            ELSE row(element_1['a'])
        END FOR element_1 IN STRUCT_PACK("l" :=
            CAST(ARRAY[STRUCT_PACK("a" := 1), CAST(NULL AS ROW("a" BIGINT))] AS ROW("a" BIGINT)[])
        )['l']])::ROW("m" ROW("b" BIGINT)[])
    END AS "S",
        [[CASE
            WHEN element_2 IS NULL THEN NULL
            ELSE row(element_2['a'], element_2['c'])
        END FOR element_2 IN element_1] FOR element_1 IN
            CAST(ARRAY[
                CAST(ARRAY[STRUCT_PACK("a" := 1, "c" := 2)] AS ROW("a" BIGINT, "c" BIGINT)[]), CAST(NULL AS ROW("a" BIGINT, "c" BIGINT)[])] AS ROW("a" BIGINT, "c" BIGINT)[][])
        ]::ROW("c" BIGINT, "a" BIGINT)[][] AS "T",
        CAST(ARRAY[STRUCT_PACK("r" := STRUCT_PACK("a" := 3, "b" := 4)), STRUCT_PACK("r" := CAST(NULL AS ROW("a" BIGINT, "b" BIGINT)))] AS ROW("r" ROW("a" BIGINT, "b" BIGINT))[]) AS "UNNAMED_FEATURE_NU8N6E"
),
CTE_2ZC22NXP_1 AS (
    SELECT [CASE
        WHEN item IS NULL THEN NULL
        ELSE row(CASE
            WHEN item.r IS NULL THEN NULL
            ELSE row(item.r['a'], item.r['b'])
        END)
    END FOR item IN "UNNAMED_FEATURE_NU8N6E"]::ROW("r" ROW("b" BIGINT, "a" BIGINT))[] AS "W",
        "S",
        "T"
    FROM CTE_2ZC22NXP_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "W",
    "S",
    "T"
FROM CTE_2ZC22NXP_1
/* END_OF_QUERY reference: default */
