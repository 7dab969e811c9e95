/* START_OF_QUERY reference: default */
WITH
CTE_261JCV4M_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS BIGINT[])
        ) AS "X"
    )
),
CTE_261JCV4M_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_261JCV4M_0
),
CTE_261JCV4M_2 AS (
    SELECT MOD((CAST("X" + 1 AS BIGINT)), 3) AS "UNNAMED_FEATURE_SFJ4TM",
        "X"
    FROM CTE_261JCV4M_1
),
CTE_261JCV4M_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "UNNAMED_FEATURE_SFJ4TM",
            (
                CAST(SUM("X") AS BIGINT),
                CAST(COUNT("X") AS BIGINT),
                CAST(MAX("X") AS BIGINT)
            ) AS "AGGREGATE_D35P5DCQ"
        FROM CTE_261JCV4M_2
        GROUP BY "UNNAMED_FEATURE_SFJ4TM"
    )
    SELECT "UNNAMED_FEATURE_SFJ4TM",
        "AGGREGATE_D35P5DCQ"
    FROM AGGREGATION
),
CTE_261JCV4M_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_D35P5DCQ", 2)
        as BIGINT) AS "C",
        CAST(
            struct_extract_at("AGGREGATE_D35P5DCQ", 3)
            as BIGINT) AS "M",
        CAST(
            struct_extract_at("AGGREGATE_D35P5DCQ", 1)
            as BIGINT) AS "S"
    FROM CTE_261JCV4M_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "S",
    "C",
    "M"
FROM CTE_261JCV4M_4
ORDER BY "M"
/* END_OF_QUERY reference: default */
