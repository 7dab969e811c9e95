/* START_OF_QUERY reference: default */
WITH
CTE_2G2NSVEF_0 AS (
    (
        SELECT t['field_1'] as "ID",
            t['field_2'] as "ITEMS"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := CAST(
                    ARRAY[]
                    AS ROW("q" BIGINT)[])), STRUCT_PACK("field_1" := 2, "field_2" := CAST(
                        ARRAY[]
                        AS ROW("q" BIGINT)[])), STRUCT_PACK("field_1" := 3, "field_2" :=
                            CAST(ARRAY[STRUCT_PACK("q" := 5)] AS ROW("q" BIGINT)[])
                        ), STRUCT_PACK("field_1" := 4, "field_2" :=
                            CAST(ARRAY[STRUCT_PACK("q" := 6)] AS ROW("q" BIGINT)[])
                        ), STRUCT_PACK("field_1" := 5, "field_2" :=
                            CAST(ARRAY[STRUCT_PACK("q" := 6), STRUCT_PACK("q" := 7)] AS ROW("q" BIGINT)[])
                        ), STRUCT_PACK("field_1" := 6, "field_2" :=
                            CAST(ARRAY[STRUCT_PACK("q" := 6), STRUCT_PACK("q" := 7)] AS ROW("q" BIGINT)[])
                        ), STRUCT_PACK("field_1" := 7, "field_2" := CAST(NULL AS ROW("q" BIGINT)[]))] AS ROW("field_1" BIGINT, "field_2" ROW("q" BIGINT)[])[])
            ) as t
        )
    )
),
CTE_2G2NSVEF_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("ITEMS" AS ROW("q" BIGINT)[]) AS "ITEMS"
    FROM CTE_2G2NSVEF_0
),
CTE_2G2NSVEF_2 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "ID",
            "ITEMS",
            UNNEST(st)
        FROM (
            SELECT "ID",
                "ITEMS",
                UNNEST("ITEMS") AS st
            FROM (
                SELECT "ITEMS",
                    ANY_VALUE("ID") AS "ID"
                FROM CTE_2G2NSVEF_1
                GROUP BY "ITEMS"
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_3NN8Z1QM_0 AS (
            (
                SELECT t2."ID",
                    t2."ITEMS",
                    t2."Q"
                FROM (
                    SELECT "ID",
                        "ITEMS",
                        "Q"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_3NN8Z1QM_1 AS (
            SELECT CAST("ID" AS BIGINT) AS "ID",
                CAST("ITEMS" AS ROW("q" BIGINT)[]) AS "ITEMS",
                CAST("Q" AS BIGINT) AS "Q"
            FROM CTE_3NN8Z1QM_0
        ),
        CTE_3NN8Z1QM_2 AS (
            SELECT "Q" AS "O",
                "ITEMS"
            FROM CTE_3NN8Z1QM_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "O",
            "ITEMS"
        FROM CTE_3NN8Z1QM_2
        ORDER BY "O" DESC
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "ITEMS",
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT_PACK(o := "O")
                    ORDER BY "O" DESC
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "ITEMS"
    )
    SELECT s."ITEMS",
        s."ID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN len(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2G2NSVEF_1 s
    LEFT JOIN PACKING p ON (p."ITEMS" IS NOT DISTINCT FROM s."ITEMS")
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "T"
FROM CTE_2G2NSVEF_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
