/* START_OF_QUERY reference: default */
WITH
CTE_DKM237UM_0 AS (
    (
        SELECT t['field_1'] as "UID",
            t['field_2'] as "O"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 3, "field_2" := 0), STRUCT_PACK("field_1" := 1, "field_2" := 1), STRUCT_PACK("field_1" := 2, "field_2" := 2)] AS ROW("field_1" BIGINT, "field_2" BIGINT)[])
            ) as t
        )
    )
),
CTE_DKM237UM_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_DKM237UM_0
),
CTE_DKM237UM_2 AS (
    SELECT CAST("UID" + 0 AS BIGINT) AS "ID",
        CAST("UID" * 2 AS BIGINT) AS "TWICE"
    FROM CTE_DKM237UM_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "TWICE",
    "ID"
FROM CTE_DKM237UM_2
ORDER BY "TWICE"
/* END_OF_QUERY reference: default */
