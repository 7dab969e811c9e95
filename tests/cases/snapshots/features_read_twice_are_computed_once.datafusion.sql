/* START_OF_QUERY reference: default */
WITH
CTE_22VN659H_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2)) AS t1("X")
    )
),
CTE_22VN659H_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_22VN659H_0
),
CTE_22VN659H_2 AS (
    SELECT CAST("X" + 1 AS BIGINT) AS "F1",
        "X"
    FROM CTE_22VN659H_1
),
CTE_22VN659H_3 AS (
    SELECT CAST("F1" * 2 AS BIGINT) AS "F2",
        "F1",
        "X"
    FROM CTE_22VN659H_2
),
CTE_22VN659H_4 AS (
    SELECT CAST("F2" + "F1" AS BIGINT) AS "F3",
        "F1",
        "F2",
        "X"
    FROM CTE_22VN659H_3
),
CTE_22VN659H_5 AS (
    SELECT CAST(CAST("F3" + CAST("F2" * "F1" AS BIGINT) AS BIGINT) + CAST("F3" * "F2" AS BIGINT) AS BIGINT) AS "F5",
        "X"
    FROM CTE_22VN659H_4
)
/*
reference = default [final layer=6]
CteTypeEnum.FINAL
*/
SELECT "X",
    "F5"
FROM CTE_22VN659H_5
ORDER BY "X"
/* END_OF_QUERY reference: default */
