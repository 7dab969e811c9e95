/* START_OF_QUERY reference: default */
WITH
CTE_WXMWKAVR_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "U",
            t['field_3'] as "V"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" :=
                    CAST(ARRAY[DOUBLE '1.0', DOUBLE '0.0'] AS DOUBLE[]), "field_3" :=
                    CAST(ARRAY[DOUBLE '1.0', DOUBLE '1.0'] AS DOUBLE[])
                ), STRUCT_PACK("field_1" := 2, "field_2" :=
                    CAST(ARRAY[DOUBLE '3.0', DOUBLE '4.0'] AS DOUBLE[]), "field_3" :=
                    CAST(ARRAY[DOUBLE '4.0', DOUBLE '3.0'] AS DOUBLE[])
                ), STRUCT_PACK("field_1" := 3, "field_2" :=
                    CAST(ARRAY[DOUBLE '1.0', DOUBLE '-2.0', DOUBLE '2.0'] AS DOUBLE[]), "field_3" :=
                    CAST(ARRAY[DOUBLE '-1.0', DOUBLE '2.0', DOUBLE '-2.0'] AS DOUBLE[])
                ), STRUCT_PACK("field_1" := 4, "field_2" :=
                    CAST(ARRAY[DOUBLE '1.0', DOUBLE '2.0'] AS DOUBLE[]), "field_3" :=
                    CAST(ARRAY[DOUBLE '0.0', DOUBLE '0.0'] AS DOUBLE[])
                ), STRUCT_PACK("field_1" := 5, "field_2" := CAST(NULL AS DOUBLE[]), "field_3" :=
                    CAST(ARRAY[DOUBLE '1.0', DOUBLE '2.0'] AS DOUBLE[])
                )] AS ROW("field_1" BIGINT, "field_2" DOUBLE[], "field_3" DOUBLE[])[])
            ) as t
        )
    )
),
CTE_WXMWKAVR_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("U" AS DOUBLE[]) AS "U",
        CAST("V" AS DOUBLE[]) AS "V"
    FROM CTE_WXMWKAVR_0
),
CTE_WXMWKAVR_2 AS (
    SELECT CAST("K" + 0 AS BIGINT) AS "ID",
        CASE
            WHEN LIST_DOT_PRODUCT("U", "U") = 0 OR LIST_DOT_PRODUCT("V", "V") = 0 THEN NULL
            ELSE list_cosine_similarity("U", "V")
        END AS "SIMILARITY"
    FROM CTE_WXMWKAVR_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "SIMILARITY"
FROM CTE_WXMWKAVR_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
