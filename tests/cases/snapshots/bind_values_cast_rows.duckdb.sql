/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT t['x'] as "X",
            t['y'] as "Y"
        FROM (
            SELECT UNNEST([CASE
                WHEN item IS NULL THEN NULL
                ELSE row(item.field_1, item.field_2)
            END FOR item IN
                CAST(ARRAY[STRUCT_PACK("field_1" := CAST(ROUND(1.5, 1) AS DECIMAL(2, 1)), "field_2" := 2), STRUCT_PACK("field_1" := CAST(ROUND(-0.25, 2) AS DECIMAL(3, 2)), "field_2" := CAST(NULL AS BIGINT))] AS ROW("field_1" DECIMAL(3, 2), "field_2" BIGINT)[])
            ]::ROW("x" DECIMAL(10, 2), "y" BIGINT)[]) as t
        )
    )
),
CTE_2R888Z5N_1 AS (
    SELECT CAST("X" AS DECIMAL(10, 2)) AS "X",
        CAST("Y" AS BIGINT) AS "Y"
    FROM CTE_2R888Z5N_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "X",
    "Y"
FROM CTE_2R888Z5N_1
ORDER BY "X" DESC
/* END_OF_QUERY reference: default */
