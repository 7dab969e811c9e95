/* START_OF_QUERY reference: default */
WITH
CTE_2C811GUX_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_PC4PY98E"."C" AS "C",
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
        ) "source_UNNAMED_PC4PY98E"
    LEFT JOIN LATERAL (
        SELECT *,
            ROW("a.b", "x.y") AS final_row
        FROM (
            SELECT CAST("A.B" AS BIGINT) AS "A.B",
                CAST("ORDER" AS VARCHAR) AS "X.Y"
            FROM (
                VALUES ('1', 'x'),
                    ('2', 'y')
            ) AS _source("A.B", "ORDER")
        )
    ) "source_O_QUERY" ON "source_O_QUERY"."X.Y"="source_UNNAMED_PC4PY98E"."C"
),
CTE_2C811GUX_1 AS (
    SELECT CAST("C" AS VARCHAR) AS "C",
        CAST("O" AS ROW("a.b" BIGINT, "x.y" VARCHAR)) AS "O"
    FROM CTE_2C811GUX_0
),
CTE_2C811GUX_2 AS (
    SELECT "C" AS "CC",
        CAST(
            "O"."A.B"
            as BIGINT) AS "VV",
        CAST(
            "O"."X.Y"
            as VARCHAR) AS "WW"
    FROM CTE_2C811GUX_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "CC",
    "VV",
    "WW"
FROM CTE_2C811GUX_2
ORDER BY "CC"
/* END_OF_QUERY reference: default */
