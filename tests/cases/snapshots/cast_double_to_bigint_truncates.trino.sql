/* START_OF_QUERY reference: default */
WITH
CTE_2455PHZ5_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(DOUBLE '2.7', CAST(ROUND(2.7, 1) AS DECIMAL(2, 1))) AS ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1))), CAST(ROW(DOUBLE '-2.7', CAST(ROUND(-2.7, 1) AS DECIMAL(2, 1))) AS ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1))), CAST(ROW(DOUBLE '2.5', CAST(ROUND(2.5, 1) AS DECIMAL(2, 1))) AS ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1))), CAST(ROW(DOUBLE '-0.5', CAST(ROUND(-0.5, 1) AS DECIMAL(2, 1))) AS ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1))), CAST(ROW(DOUBLE '3.5', CAST(ROUND(3.5, 1) AS DECIMAL(2, 1))) AS ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1)))] AS ARRAY(ROW(field_1 DOUBLE, field_2 DECIMAL(2, 1))))
        ) AS t1("X", "Y")
    )
),
CTE_2455PHZ5_1 AS (
    SELECT CAST("X" AS DOUBLE) AS "X",
        CAST("Y" AS DECIMAL(2, 1)) AS "Y"
    FROM CTE_2455PHZ5_0
),
CTE_2455PHZ5_2 AS (
    SELECT CAST(TRUNCATE("X") AS BIGINT) AS "C",
        CAST(TRUNCATE("Y") AS BIGINT) AS "D",
        CAST(TRUNCATE("X") AS BIGINT) AS "P",
        TRY_CAST(TRUNCATE("X") AS BIGINT) AS "T",
        CAST(TRUNCATE("X") AS BIGINT) AS "U",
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
