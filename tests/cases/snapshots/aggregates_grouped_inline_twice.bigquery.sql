/* START_OF_QUERY reference: default */
WITH
CTE_261JCV4M_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS ARRAY<INT64>)
        ) AS `X`
    )
),
CTE_261JCV4M_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`
    FROM CTE_261JCV4M_0
),
CTE_261JCV4M_2 AS (
    SELECT MOD((CAST(`X` + 1 AS INT64)), 3) AS `UNNAMED_FEATURE_SFJ4TM`,
        `X`
    FROM CTE_261JCV4M_1
),
CTE_261JCV4M_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `UNNAMED_FEATURE_SFJ4TM`,
            (
                CAST(SUM(`X`) AS INT64),
                CAST(COUNT(`X`) AS INT64),
                CAST(MAX(`X`) AS INT64)
            ) AS `AGGREGATE_D35P5DCQ`
        FROM CTE_261JCV4M_2
        GROUP BY `UNNAMED_FEATURE_SFJ4TM`
    )
    SELECT `UNNAMED_FEATURE_SFJ4TM`,
        `AGGREGATE_D35P5DCQ`
    FROM AGGREGATION
),
CTE_261JCV4M_4 AS (
    SELECT CAST(
        `AGGREGATE_D35P5DCQ`[ORDINAL(2)]
        as INT64) AS `C`,
        CAST(
            `AGGREGATE_D35P5DCQ`[ORDINAL(3)]
            as INT64) AS `M`,
        CAST(
            `AGGREGATE_D35P5DCQ`[ORDINAL(1)]
            as INT64) AS `S`
    FROM CTE_261JCV4M_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `S`,
    `C`,
    `M`
FROM CTE_261JCV4M_4
ORDER BY `M`
/* END_OF_QUERY reference: default */
