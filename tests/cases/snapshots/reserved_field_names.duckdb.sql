/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT STRUCT_PACK("select" := 1, "from" := 2) AS "R",
        CAST(ARRAY[STRUCT_PACK("from" := 1), STRUCT_PACK("from" := 5)] AS ROW("from" BIGINT)[]) AS "UNNAMED_FEATURE_71A61K"
),
CTE_Q9YJQETU_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "R",
            UNNEST(st)
        FROM (
            SELECT "R",
                UNNEST("UNNAMED_FEATURE_71A61K") AS st
            FROM (
                SELECT ANY_VALUE("R") AS "R",
                    ANY_VALUE("UNNAMED_FEATURE_71A61K") AS "UNNAMED_FEATURE_71A61K"
                FROM CTE_Q9YJQETU_0
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2FMG7G9U_0 AS (
            (
                SELECT t2."R",
                    t2."FROM"
                FROM (
                    SELECT "R",
                        "FROM"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2FMG7G9U_1 AS (
            SELECT CAST("FROM" AS BIGINT) AS "FROM",
                CAST("R" AS ROW("select" BIGINT, "from" BIGINT)) AS "R"
            FROM CTE_2FMG7G9U_0
        ),
        CTE_2FMG7G9U_2 AS (
            SELECT CAST("FROM" * 2 AS BIGINT) AS "ORDER"
            FROM CTE_2FMG7G9U_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "ORDER"
        FROM CTE_2FMG7G9U_2
        /* END_OF_QUERY reference: T */
        )
    SELECT s."R",
        CASE
            WHEN s."UNNAMED_FEATURE_71A61K" IS NULL THEN NULL
            WHEN len(s."UNNAMED_FEATURE_71A61K") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_Q9YJQETU_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT_PACK("order" := "ORDER")
            ),
            1,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "R",
    "T"
FROM CTE_Q9YJQETU_1
/* END_OF_QUERY reference: default */
