/* START_OF_QUERY reference: default */
WITH
CTE_8QTENMYZ_0 AS (
    (
        SELECT t2."V"
        FROM (
            SELECT V
            FROM (
                VALUES (5),
                    (15),
                    (25)
            ) AS T(V)
        ) AS t2
    )
),
CTE_8QTENMYZ_1 AS (
    SELECT CAST(DATE '2024-02-29' AS VARCHAR) AS "DUE",
        'high' AS "LABEL",
        10 AS "SPAN",
        CAST("V" AS BIGINT) AS "V"
    FROM CTE_8QTENMYZ_0
),
CTE_8QTENMYZ_2 AS (
    SELECT ("V" >= 10) AS "ABOVE",
        "V" AS "N",
        "DUE",
        "LABEL",
        "SPAN"
    FROM CTE_8QTENMYZ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "N",
    "ABOVE",
    "LABEL",
    "SPAN",
    "DUE"
FROM CTE_8QTENMYZ_2
/* END_OF_QUERY reference: default */
