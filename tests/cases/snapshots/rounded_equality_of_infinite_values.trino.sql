/* START_OF_QUERY reference: default */
WITH
CTE_8BEQP866_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, DOUBLE 'inf') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(2, DOUBLE '1.004') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(3, DOUBLE 'nan') AS ROW(field_1 BIGINT, field_2 DOUBLE)), CAST(ROW(4, DOUBLE '-1.04') AS ROW(field_1 BIGINT, field_2 DOUBLE))] AS ARRAY(ROW(field_1 BIGINT, field_2 DOUBLE)))
        ) AS t1("N", "X")
    )
),
CTE_8BEQP866_1 AS (
    SELECT CAST("N" AS BIGINT) AS "N",
        CAST("X" AS DOUBLE) AS "X"
    FROM CTE_8BEQP866_0
),
CTE_8BEQP866_2 AS (
    SELECT CASE
        WHEN is_infinite("X") OR is_infinite(DOUBLE '-1.0') THEN NULL
        WHEN is_nan("X") OR is_nan(DOUBLE '-1.0') THEN NULL
        ELSE (CASE
            WHEN abs("X") < 1e22 AND abs(DOUBLE '-1.0') < 1e22 THEN (CAST(CASE
                WHEN abs("X") < 1e22 THEN "X"
            END AS DECIMAL(38, 1)) = CAST(CASE
                WHEN abs(DOUBLE '-1.0') < 1e22 THEN DOUBLE '-1.0'
            END AS DECIMAL(38, 1)))
            ELSE ("X" = DOUBLE '-1.0')
        END)
    END AS "NEAR_MINUS_ONE",
        CASE
            WHEN is_infinite("X") OR is_infinite(DOUBLE '1.0') THEN NULL
            WHEN is_nan("X") OR is_nan(DOUBLE '1.0') THEN NULL
            ELSE (CASE
                WHEN abs("X") < 1e22 AND abs(DOUBLE '1.0') < 1e22 THEN (CAST(CASE
                    WHEN abs("X") < 1e22 THEN "X"
                END AS DECIMAL(38, 2)) = CAST(CASE
                    WHEN abs(DOUBLE '1.0') < 1e22 THEN DOUBLE '1.0'
                END AS DECIMAL(38, 2)))
                ELSE ("X" = DOUBLE '1.0')
            END)
        END AS "NEAR_ONE",
        "N"
    FROM CTE_8BEQP866_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "NEAR_ONE",
    "NEAR_MINUS_ONE"
FROM CTE_8BEQP866_2
ORDER BY "N"
/* END_OF_QUERY reference: default */
