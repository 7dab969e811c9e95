/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT CAST(ROW(1, 2, 3) AS ROW("user.id" BIGINT, "a/b" BIGINT, "c'd" BIGINT)) AS "R",
        CAST(ARRAY[CAST(ROW(1) AS ROW("q.t" BIGINT)), CAST(ROW(5) AS ROW("q.t" BIGINT))] AS ARRAY(ROW("q.t" BIGINT))) AS "UNNAMED_FEATURE_27VUMU"
),
CTE_Q9YJQETU_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "R",
            t.*
        FROM (
            SELECT ANY_VALUE("R") AS "R",
                ANY_VALUE(UNNAMED_FEATURE_27VUMU) AS UNNAMED_FEATURE_27VUMU
            FROM CTE_Q9YJQETU_0
        ) AS src
        LEFT JOIN UNNEST(UNNAMED_FEATURE_27VUMU) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2KPJD5PY_0 AS (
            (
                SELECT t2."R",
                    t2."Q.T"
                FROM (
                    SELECT "R",
                        "Q.T"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2KPJD5PY_1 AS (
            SELECT CAST("Q.T" AS BIGINT) AS "Q.T",
                CAST("R" AS ROW("user.id" BIGINT, "a/b" BIGINT, "c'd" BIGINT)) AS "R"
            FROM CTE_2KPJD5PY_0
        ),
        CTE_2KPJD5PY_2 AS (
            SELECT CAST("Q.T" * 2 AS BIGINT) AS "O.K"
            FROM CTE_2KPJD5PY_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "O.K"
        FROM CTE_2KPJD5PY_2
        /* END_OF_QUERY reference: T */
        )
    SELECT s."R",
        CASE
            WHEN s."UNNAMED_FEATURE_27VUMU" IS NULL THEN NULL
            WHEN cardinality(s."UNNAMED_FEATURE_27VUMU") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_Q9YJQETU_0 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("O.K") AS ROW("o.k" BIGINT))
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
