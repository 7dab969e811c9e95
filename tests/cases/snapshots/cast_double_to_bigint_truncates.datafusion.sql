/* START_OF_QUERY reference: default */
WITH
CTE_2455PHZ5_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', DOUBLE '2.7', 'field_2', CAST('2.7' AS DECIMAL(2, 1))), NAMED_STRUCT('field_1', DOUBLE '-2.7', 'field_2', CAST('-2.7' AS DECIMAL(2, 1))), NAMED_STRUCT('field_1', DOUBLE '2.5', 'field_2', CAST('2.5' AS DECIMAL(2, 1))), NAMED_STRUCT('field_1', DOUBLE '-0.5', 'field_2', CAST('-0.5' AS DECIMAL(2, 1))), NAMED_STRUCT('field_1', DOUBLE '3.5', 'field_2', CAST('3.5' AS DECIMAL(2, 1)))))) AS t1("X", "Y")
    )
),
CTE_2455PHZ5_1 AS (
    SELECT CAST("X" AS DOUBLE) AS "X",
        CAST("Y" AS DECIMAL(2, 1)) AS "Y"
    FROM CTE_2455PHZ5_0
),
CTE_2455PHZ5_2 AS (
    SELECT CAST("X" AS BIGINT) AS "C",
        CAST("Y" AS BIGINT) AS "D",
        CAST("X" AS BIGINT) AS "P",
        TRY_CAST("X" AS BIGINT) AS "T",
        CAST("X" AS BIGINT) AS "U",
        "X"
    FROM CTE_2455PHZ5_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "X",
    "C",
    "P",
    "T",
    "U",
    "D"
FROM CTE_2455PHZ5_2
ORDER BY "X"
/* END_OF_QUERY reference: default */
