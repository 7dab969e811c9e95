/* START_OF_QUERY reference: default */
WITH
CTE_WRGGQZMP_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_APR4FT1K"."ID" AS "ID",
        "source_SRC_QUERY"."final_row" AS "SRC"
    FROM (
        SELECT 1
    ) "source_CONSTANTS"
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_F34KWFWZ_0 AS (
            (
                SELECT t1.*
                FROM UNNEST(make_array(5, 7)) AS t1("ID")
            )
        ),
        CTE_F34KWFWZ_1 AS (
            SELECT CAST("ID" AS BIGINT) AS "ID"
            FROM CTE_F34KWFWZ_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT "ID"
        FROM CTE_F34KWFWZ_1
        /* END_OF_QUERY reference: rewrite_table */
        ) "source_UNNAMED_APR4FT1K"
    LEFT JOIN (
        SELECT *,
            named_struct('a', "a") AS final_row
        FROM (
            SELECT 5 AS a
            UNION ALL
            SELECT 6 AS a
        )
    ) "source_SRC_QUERY" ON (CAST("source_UNNAMED_APR4FT1K"."ID" + 1 AS BIGINT) = 6)
),
CTE_WRGGQZMP_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("SRC" AS STRUCT<a BIGINT>) AS "SRC"
    FROM CTE_WRGGQZMP_0
),
CTE_WRGGQZMP_2 AS (
    SELECT get_field("SRC", 'a') AS "X",
        "ID"
    FROM CTE_WRGGQZMP_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "X"
FROM CTE_WRGGQZMP_2
ORDER BY "ID",
    "X"
    /* END_OF_QUERY reference: default */
