/* START_OF_QUERY reference: default */
WITH
CTE_B1SC7VZM_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_SNSR5V4V"."K" AS "K",
        "source_SRC_QUERY"."final_row" AS "SRC"
    FROM (
        SELECT 1
    ) "source_CONSTANTS"
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_22PYMABR_0 AS (
            (
                SELECT t1.*
                FROM UNNEST(make_array(1, 2)) AS t1("K")
            )
        ),
        CTE_22PYMABR_1 AS (
            SELECT CAST("K" AS BIGINT) AS "K"
            FROM CTE_22PYMABR_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT "K"
        FROM CTE_22PYMABR_1
        /* END_OF_QUERY reference: rewrite_table */
        ) "source_UNNAMED_SNSR5V4V"
    LEFT JOIN (
        SELECT *,
            named_struct('v', "v") AS final_row
        FROM (
            SELECT 'one' AS v
        )
    ) "source_SRC_QUERY" ON ("source_UNNAMED_SNSR5V4V"."K" < 2)
),
CTE_B1SC7VZM_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("SRC" AS STRUCT<v VARCHAR>) AS "SRC"
    FROM CTE_B1SC7VZM_0
),
CTE_B1SC7VZM_2 AS (
    SELECT get_field("SRC", 'v') AS "V",
        "K"
    FROM CTE_B1SC7VZM_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "K",
    "V"
FROM CTE_B1SC7VZM_2
ORDER BY "K"
/* END_OF_QUERY reference: default */
