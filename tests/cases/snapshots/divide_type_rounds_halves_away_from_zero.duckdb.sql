/* START_OF_QUERY reference: default */
WITH
CTE_2FY9EDSJ_0 AS (
    (
        SELECT t['field_1'] as "A",
            t['field_2'] as "B"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 5, "field_2" := 2), STRUCT_PACK("field_1" := -5, "field_2" := 2), STRUCT_PACK("field_1" := 7, "field_2" := 2), STRUCT_PACK("field_1" := -9, "field_2" := 4), STRUCT_PACK("field_1" := 2, "field_2" := 3)] AS ROW("field_1" BIGINT, "field_2" BIGINT)[])
            ) as t
        )
    )
),
CTE_2FY9EDSJ_1 AS (
    SELECT CAST("A" AS BIGINT) AS "A",
        CAST("B" AS BIGINT) AS "B"
    FROM CTE_2FY9EDSJ_0
),
CTE_2FY9EDSJ_2 AS (
    SELECT CASE
        WHEN CAST(CAST("B" AS DOUBLE) AS DOUBLE) = 0 THEN error('Division by zero')
        ELSE CAST((CAST(CAST("A" AS DOUBLE) AS DOUBLE) / CAST(CAST("B" AS DOUBLE) AS DOUBLE)) AS DOUBLE)
    END AS "D",
        CASE
            WHEN CAST("B" AS DOUBLE) = 0 THEN error('Division by zero')
            ELSE CAST(ROUND(CAST("A" AS DOUBLE) / CAST("B" AS DOUBLE)) AS BIGINT)
        END AS "Q",
        CAST(ROUND(CAST("A" AS DOUBLE) / NULLIF(CAST("B" AS DOUBLE), 0.0)) AS BIGINT) AS "T",
        CAST((CAST(CAST("A" AS DOUBLE) AS DOUBLE) / NULLIF(CAST(CAST("B" AS DOUBLE) AS DOUBLE), 0.0)) AS DOUBLE) AS "TD",
        "A",
        "B"
    FROM CTE_2FY9EDSJ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "Q",
    "T",
    "D",
    "TD"
FROM CTE_2FY9EDSJ_2
ORDER BY "A"
/* END_OF_QUERY reference: default */
