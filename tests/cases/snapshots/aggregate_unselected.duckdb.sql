/* START_OF_QUERY reference: default */
WITH
CTE_2YTJQ1SP_0 AS (
    (
        SELECT t['field_1'] as "X",
            t['field_2'] as "K"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 1, "field_2" := 'a'), STRUCT_PACK("field_1" := 2, "field_2" := 'b'), STRUCT_PACK("field_1" := 3, "field_2" := 'a')] AS ROW("field_1" BIGINT, "field_2" VARCHAR)[])
            ) as t
        )
    )
),
CTE_2YTJQ1SP_1 AS (
    SELECT CAST("K" AS VARCHAR) AS "K",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2YTJQ1SP_0
),
CTE_2YTJQ1SP_2 AS (
    SELECT CAST("X" * 10 AS BIGINT) AS "OTHER",
        "K"
    FROM CTE_2YTJQ1SP_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "K",
    "OTHER"
FROM CTE_2YTJQ1SP_2
ORDER BY "OTHER"
/* END_OF_QUERY reference: default */
