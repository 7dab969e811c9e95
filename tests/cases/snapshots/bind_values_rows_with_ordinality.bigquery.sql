/* START_OF_QUERY reference: default */
WITH
CTE_HFZGADNE_0 AS (
    (
        SELECT a as `A`,
            b as `B`,
            ORDINALITY_OFFSET_XXX + 1 as `N`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(5, 'x') AS STRUCT<a INT64, b STRING>), CAST(STRUCT(7, 'y') AS STRUCT<a INT64, b STRING>), CAST(STRUCT(9, 'z') AS STRUCT<a INT64, b STRING>)] AS ARRAY<STRUCT<a INT64, b STRING>>)
            ) WITH
            OFFSET AS ORDINALITY_OFFSET_XXX
        )
    )
),
CTE_HFZGADNE_1 AS (
    SELECT CAST(`A` AS INT64) AS `A`,
        CAST(`B` AS STRING) AS `B`,
        CAST(`N` AS INT64) AS `N`
    FROM CTE_HFZGADNE_0
),
CTE_HFZGADNE_2 AS (
    SELECT CAST(`A` * `N` AS INT64) AS `AN`,
        `B`,
        `N`
    FROM CTE_HFZGADNE_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `AN`,
    `B`
FROM CTE_HFZGADNE_2
ORDER BY `N`
/* END_OF_QUERY reference: default */
