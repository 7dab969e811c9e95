/* START_OF_QUERY reference: default */
WITH
CTE_2FY9EDSJ_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 5, 'field_2', 2), NAMED_STRUCT('field_1', -5, 'field_2', 2), NAMED_STRUCT('field_1', 7, 'field_2', 2), NAMED_STRUCT('field_1', -9, 'field_2', 4), NAMED_STRUCT('field_1', 2, 'field_2', 3)))) AS t1("A", "B")
    )
),
CTE_2FY9EDSJ_1 AS (
    SELECT CAST("A" AS BIGINT) AS "A",
        CAST("B" AS BIGINT) AS "B"
    FROM CTE_2FY9EDSJ_0
),
CTE_2FY9EDSJ_2 AS (
    SELECT CAST((CAST(CAST("A" AS DOUBLE) AS DOUBLE) / CAST(CAST("B" AS DOUBLE) AS DOUBLE)) AS DOUBLE) AS "D",
        CAST(ROUND(CAST("A" AS DOUBLE) / CAST("B" AS DOUBLE)) AS BIGINT) AS "Q",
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
