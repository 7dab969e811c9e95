/* START_OF_QUERY reference: default */
WITH
CTE_2X9ZCZ6F_0 AS (
    SELECT
    /*  */
    "source_UNNAMED_2TTB29N7"."N" AS "N",
        "source_UNNAMED_2TTB29N7"."C" AS "C",
        "source_O_QUERY"."final_row" AS "O"
    FROM (
        SELECT 1
    ) "source_CONSTANTS"
    CROSS JOIN (
        /* START_OF_QUERY reference: rewrite_table */
        WITH
        CTE_XHGFQKDT_0 AS (
            (
                SELECT t1.*
                FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 'x'), NAMED_STRUCT('field_1', 1, 'field_2', 'y'), NAMED_STRUCT('field_1', 2, 'field_2', 'y'), NAMED_STRUCT('field_1', 3, 'field_2', 'x')))) AS t1("N", "C")
            )
        ),
        CTE_XHGFQKDT_1 AS (
            SELECT CAST("C" AS VARCHAR) AS "C",
                CAST("N" AS BIGINT) AS "N"
            FROM CTE_XHGFQKDT_0
        )
        /*
    reference = rewrite_table [final layer=2]
    CteTypeEnum.FINAL
    */
        SELECT "N",
            "C"
        FROM CTE_XHGFQKDT_1
        /* END_OF_QUERY reference: rewrite_table */
        ) "source_UNNAMED_2TTB29N7"
    LEFT JOIN (
        SELECT *,
            named_struct('a.b', "A.B", 'x.y', "X.Y", 'w', "w") AS final_row
        FROM (
            SELECT CAST("A.B" AS BIGINT) AS "A.B",
                CAST("ORDER" AS VARCHAR) AS "X.Y",
                CAST(W AS VARCHAR) AS W
            FROM (
                VALUES ('1', 'x', 'p'),
                    ('2', 'x', 'q'),
                    ('2', 'y', 's')
            ) AS _source("A.B", "ORDER", W)
        )
    ) "source_O_QUERY" ON "source_O_QUERY"."A.B"="source_UNNAMED_2TTB29N7"."N" AND "source_O_QUERY"."X.Y"="source_UNNAMED_2TTB29N7"."C"
),
CTE_2X9ZCZ6F_1 AS (
    SELECT CAST("C" AS VARCHAR) AS "C",
        CAST("N" AS BIGINT) AS "N",
        CAST("O" AS STRUCT<"a.b" BIGINT, "x.y" VARCHAR, w VARCHAR>) AS "O"
    FROM CTE_2X9ZCZ6F_0
),
CTE_2X9ZCZ6F_2 AS (
    SELECT "C" AS "CC",
        "N" AS "NN",
        get_field("O", 'w') AS "WW"
    FROM CTE_2X9ZCZ6F_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "NN",
    "CC",
    "WW"
FROM CTE_2X9ZCZ6F_2
ORDER BY "NN",
    "CC"
    /* END_OF_QUERY reference: default */
