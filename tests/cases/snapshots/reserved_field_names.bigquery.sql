/* START_OF_QUERY reference: default */
WITH
CTE_Q9YJQETU_0 AS (
    SELECT CAST(STRUCT(1, 2) AS STRUCT<`select` INT64, `from` INT64>) AS `R`,
        CAST(ARRAY[CAST(STRUCT(1) AS STRUCT<`from` INT64>), CAST(STRUCT(5) AS STRUCT<`from` INT64>)] AS ARRAY<STRUCT<`from` INT64>>) AS `UNNAMED_FEATURE_71A61K`
),
CTE_Q9YJQETU_1 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT `R`,
            st.`FROM` as `FROM`
        FROM (
            SELECT ANY_VALUE(`R`) AS `R`,
                ANY_VALUE(UNNAMED_FEATURE_71A61K) AS UNNAMED_FEATURE_71A61K
            FROM CTE_Q9YJQETU_0
        ) AS src,
            UNNEST(UNNAMED_FEATURE_71A61K) as st
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2FMG7G9U_0 AS (
            (
                SELECT t2.`R`,
                    t2.`FROM`
                FROM (
                    SELECT AS STRUCT "R",
                        "FROM"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2FMG7G9U_1 AS (
            SELECT CAST(`FROM` AS INT64) AS `FROM`,
                CAST(`R` AS STRUCT<`select` INT64, `from` INT64>) AS `R`
            FROM CTE_2FMG7G9U_0
        ),
        CTE_2FMG7G9U_2 AS (
            SELECT CAST(`FROM` * 2 AS INT64) AS `ORDER`
            FROM CTE_2FMG7G9U_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT `ORDER`
        FROM CTE_2FMG7G9U_2
        /* END_OF_QUERY reference: T */
        )
    SELECT s.`R`,
        CASE
            WHEN s.`UNNAMED_FEATURE_71A61K` IS NULL THEN NULL
            WHEN ARRAY_LENGTH(s.`UNNAMED_FEATURE_71A61K`) = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_Q9YJQETU_0 s
    CROSS JOIN (
        SELECT ARRAY_SLICE(
            ARRAY_AGG(
                STRUCT(`ORDER` AS `order`)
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
