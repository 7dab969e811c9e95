/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT CAST(STRUCT(1, 2, 3) AS STRUCT<`user__id` INT64, `a/b` INT64, `c'd` INT64>) AS `R`,
        CAST(ARRAY[CAST(STRUCT(1) AS STRUCT<`q__t` INT64>), CAST(STRUCT(5) AS STRUCT<`q__t` INT64>)] AS ARRAY<STRUCT<`q__t` INT64>>) AS `UNNAMED_FEATURE_27VUMU`
),
CTE_Q9YJQETU_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `R`,
            st.`Q__T` as `Q__T`
        FROM (
            SELECT ANY_VALUE(`R`) AS `R`,
                ANY_VALUE(UNNAMED_FEATURE_27VUMU) AS UNNAMED_FEATURE_27VUMU
            FROM CTE_Q9YJQETU_0
        ) AS src,
            UNNEST(UNNAMED_FEATURE_27VUMU) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2KPJD5PY_0 AS (
            (
                SELECT t2.`R`,
                    t2.`Q__T`
                FROM (
                    SELECT AS STRUCT "R",
                        "Q.T"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2KPJD5PY_1 AS (
            SELECT CAST(`Q__T` AS INT64) AS `Q__T`,
                CAST(`R` AS STRUCT<`user__id` INT64, `a/b` INT64, `c'd` INT64>) AS `R`
            FROM CTE_2KPJD5PY_0
        ),
        CTE_2KPJD5PY_2 AS (
            SELECT CAST(`Q__T` * 2 AS INT64) AS `O__K`
            FROM CTE_2KPJD5PY_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `O__K`
        FROM CTE_2KPJD5PY_2
        /* END_OF_QUERY reference: T */
        )
    SELECT s.`R`,
        CASE
            WHEN s.`UNNAMED_FEATURE_27VUMU` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`UNNAMED_FEATURE_27VUMU`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_Q9YJQETU_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT(`O__K` AS `o__k`)
            ),
            0,
            9999999
        ) AS T
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `R`,
    `T`
FROM CTE_Q9YJQETU_1
/* END_OF_QUERY reference: default */
