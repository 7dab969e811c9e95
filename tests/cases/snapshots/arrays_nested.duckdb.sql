/* START_OF_QUERY reference: default */
WITH
CTE_26ZRQH5A_0 AS (
    (
        SELECT t['field_1'] as "K",
            t['field_2'] as "NESTED"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" :=
                    CAST(ARRAY[
                        CAST(ARRAY[1, 2] AS BIGINT[]),
                        CAST(ARRAY[3] AS BIGINT[])
                    ] AS BIGINT[][])
                ), STRUCT_PACK("field_1" := 2, "field_2" := CAST(
                    ARRAY[]
                    AS BIGINT[][])), STRUCT_PACK("field_1" := 3, "field_2" := CAST(NULL AS BIGINT[][])), STRUCT_PACK("field_1" := 4, "field_2" :=
                        CAST(ARRAY[CAST(
                            ARRAY[]
                            AS BIGINT[]),
                            CAST(ARRAY[4, CAST(NULL AS BIGINT)] AS BIGINT[])
                        ] AS BIGINT[][])
                    )] AS ROW("field_1" BIGINT, "field_2" BIGINT[][])[])
            ) as t
        )
    )
),
CTE_26ZRQH5A_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("NESTED" AS BIGINT[][]) AS "NESTED"
    FROM CTE_26ZRQH5A_0
),
CTE_26ZRQH5A_2 AS (
    SELECT FLATTEN("NESTED") AS "FLAT",
        CAST("K" + 0 AS BIGINT) AS "ID",
        ARRAY_LENGTH(LIST_ELEMENT("NESTED", 1)) AS "INNER_N",
        LIST_ELEMENT(LIST_ELEMENT("NESTED", -1), 1) AS "LAST_INNER_FIRST"
    FROM CTE_26ZRQH5A_1
),
CTE_26ZRQH5A_3 AS (
    SELECT ARRAY_LENGTH("FLAT") AS "FLAT_N",
        CAST(LIST_SUM("FLAT") AS BIGINT) AS "FLAT_TOTAL",
        "ID",
        "INNER_N",
        "LAST_INNER_FIRST"
    FROM CTE_26ZRQH5A_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "FLAT_N",
    "FLAT_TOTAL",
    "INNER_N",
    "LAST_INNER_FIRST"
FROM CTE_26ZRQH5A_3
ORDER BY "ID"
/* END_OF_QUERY reference: default */
