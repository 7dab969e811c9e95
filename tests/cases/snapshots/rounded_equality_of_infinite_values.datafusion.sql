/* START_OF_QUERY reference: default */
WITH
CTE_8BEQP866_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', DOUBLE 'inf'), NAMED_STRUCT('field_1', 2, 'field_2', DOUBLE '1.004'), NAMED_STRUCT('field_1', 3, 'field_2', DOUBLE 'nan'), NAMED_STRUCT('field_1', 4, 'field_2', DOUBLE '-1.04')))) AS t1("N", "X")
    )
),
CTE_8BEQP866_1 AS (
    SELECT CAST("N" AS BIGINT) AS "N",
        CAST("X" AS DOUBLE) AS "X"
    FROM CTE_8BEQP866_0
),
CTE_8BEQP866_2 AS (
    SELECT CASE
        WHEN abs("X") = CAST('Infinity' AS DOUBLE) OR abs(DOUBLE '-1.0') = CAST('Infinity' AS DOUBLE) THEN NULL
        WHEN isnan("X") OR isnan(DOUBLE '-1.0') THEN NULL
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
            WHEN abs("X") = CAST('Infinity' AS DOUBLE) OR abs(DOUBLE '1.0') = CAST('Infinity' AS DOUBLE) THEN NULL
            WHEN isnan("X") OR isnan(DOUBLE '1.0') THEN NULL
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
