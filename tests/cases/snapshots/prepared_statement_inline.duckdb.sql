/* START_OF_QUERY reference: default */
WITH
CTE_2R9WUGC1_0 AS (
    (
        SELECT t['field_1'] as "PRICE",
            t['field_2'] as "QTY",
            t['field_3'] as "RATE"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 10, "field_2" := 3, "field_3" := 1), STRUCT_PACK("field_1" := 4, "field_2" := 5, "field_3" := 1)] AS ROW("field_1" BIGINT, "field_2" BIGINT, "field_3" BIGINT)[])
            ) as t
        )
    )
),
CTE_2R9WUGC1_1 AS (
    SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
        CAST("QTY" AS BIGINT) AS "QTY",
        CAST("RATE" AS BIGINT) AS "RATE"
    FROM CTE_2R9WUGC1_0
),
CTE_2R9WUGC1_2 AS (
    SELECT CAST(CAST("PRICE" * "QTY" AS BIGINT) + "RATE" AS BIGINT) AS "PS"
    FROM CTE_2R9WUGC1_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "PS"
FROM CTE_2R9WUGC1_2
ORDER BY "PS" DESC
/* END_OF_QUERY reference: default */
