/* START_OF_QUERY reference: default */
WITH
CTE_2SPDMBD1_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_DVQX2GJC"."ID" AS "ID",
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
        ) "source_UNNAMED_DVQX2GJC"
    LEFT JOIN (
        SELECT *,
            named_struct('a', "a", 'r', "r") AS final_row
        FROM (
            SELECT 5 AS a,
                named_struct('x', 1, 'y', 'q') AS r
        )
    ) "source_SRC_QUERY" ON (CAST("source_UNNAMED_DVQX2GJC"."ID" + 1 AS BIGINT) = 6)
),
CTE_2SPDMBD1_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID",
        CAST("SRC" AS STRUCT<a BIGINT, r STRUCT<x BIGINT, y VARCHAR>>) AS "SRC"
    FROM CTE_2SPDMBD1_0
),
CTE_2SPDMBD1_2 AS (
    SELECT get_field("SRC", 'r') AS "R",
        "ID"
    FROM CTE_2SPDMBD1_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "R"
FROM CTE_2SPDMBD1_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
