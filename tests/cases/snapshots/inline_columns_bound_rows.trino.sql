/* START_OF_QUERY reference: default */
WITH
CTE_4CPUA8V4_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_295Z5GKJ"."C" AS "C",
        "source_O_QUERY"."final_row" AS "O"
    FROM (
        SELECT 1
    ) "source_CONSTANTS"
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_UT4S4BZ7_0 AS (
            (
                SELECT t1.*
                FROM UNNEST(
                    CAST(ARRAY['x', 'z'] AS ARRAY(VARCHAR))
                ) AS t1("C")
            )
        ),
        CTE_UT4S4BZ7_1 AS (
            SELECT CAST("C" AS VARCHAR) AS "C"
            FROM CTE_UT4S4BZ7_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT "C"
        FROM CTE_UT4S4BZ7_1
        /* END_OF_QUERY reference: rewrite_table */
        ) "source_UNNAMED_295Z5GKJ"
    LEFT JOIN LATERAL (
        SELECT *,
            ROW(n, k) AS final_row
        FROM (
            SELECT CAST(N AS BIGINT) AS N,
                CAST(K AS VARCHAR) AS K
            FROM (
                VALUES ('1', 'x'),
                    ('2', 'y')
            ) AS _source(N, K)
        )
    ) "source_O_QUERY" ON "source_O_QUERY".K="source_UNNAMED_295Z5GKJ"."C"
),
CTE_4CPUA8V4_1 AS (
    SELECT CAST("C" AS VARCHAR) AS "C",
        CAST("O" AS ROW(n BIGINT, k VARCHAR)) AS "O"
    FROM CTE_4CPUA8V4_0
),
CTE_4CPUA8V4_2 AS (
    SELECT "C" AS "CC",
        CAST(
            "O"."K"
            as VARCHAR) AS "KK",
        CAST(
            "O"."N"
            as BIGINT) AS "VV"
    FROM CTE_4CPUA8V4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "CC",
    "VV",
    "KK"
FROM CTE_4CPUA8V4_2
ORDER BY "CC"
/* END_OF_QUERY reference: default */
