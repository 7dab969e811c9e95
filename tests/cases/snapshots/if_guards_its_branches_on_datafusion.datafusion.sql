/* START_OF_QUERY reference: default */
WITH
CTE_25EPUVPQ_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(0, 5, CAST(NULL AS BIGINT))) AS t1("X")
    )
),
CTE_25EPUVPQ_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_25EPUVPQ_0
),
CTE_25EPUVPQ_2 AS (
    SELECT CASE ("X" = 0)
        WHEN TRUE THEN FALSE
        WHEN FALSE THEN (
            CAST(ROUND(CAST(10 AS DOUBLE) / CAST("X" AS DOUBLE)) AS BIGINT)
            > 1)
    END AS "B",
        CASE ("X" = 0)
            WHEN TRUE THEN 0
            WHEN FALSE THEN CAST(ROUND(CAST(10 AS DOUBLE) / CAST("X" AS DOUBLE)) AS BIGINT)
        END AS "N",
        CASE ("X" != 0)
            WHEN TRUE THEN (
                CAST(ROUND(CAST(10 AS DOUBLE) / CAST("X" AS DOUBLE)) AS BIGINT)
                > 1)
        END AS "T",
        CASE ("X" != 0)
            WHEN TRUE THEN TRUE
        END AS "U",
        "X"
    FROM CTE_25EPUVPQ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "X",
    "B",
    "N",
    "T",
    "U"
FROM CTE_25EPUVPQ_2
ORDER BY "X" NULLS LAST
/* END_OF_QUERY reference: default */
