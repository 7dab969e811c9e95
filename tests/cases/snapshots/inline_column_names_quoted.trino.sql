/* START_OF_QUERY reference: default */
WITH
CTE_5GPDHBC2_0 AS (
    (
        SELECT t2."K",
            t2."L",
            t2."O"
        FROM (
            SELECT CAST("A.B" AS BIGINT) AS "K",
                CAST("ORDER" AS VARCHAR) AS "L",
                CAST("FROM" AS BIGINT) AS "O"
            FROM (
                VALUES ('1', 'x', '10'),
                    ('2', 'y', '20')
            ) AS _source("A.B", "ORDER", "FROM")
        ) AS t2
    )
),
CTE_5GPDHBC2_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("L" AS VARCHAR) AS "L",
        CAST("O" AS BIGINT) AS "O"
    FROM CTE_5GPDHBC2_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "K",
    "L",
    "O"
FROM CTE_5GPDHBC2_1
ORDER BY "K"
/* END_OF_QUERY reference: default */
