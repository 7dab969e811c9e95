/* START_OF_QUERY reference: default */
WITH
CTE_2M8RZ7S5_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS BIGINT[])
        ) AS "X"
    )
),
CTE_2M8RZ7S5_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_2M8RZ7S5_0
),
CTE_2M8RZ7S5_2 AS (
    SELECT MOD("X", 3) AS "K"
    FROM CTE_2M8RZ7S5_1
),
CTE_2M8RZ7S5_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(SUM("K") AS BIGINT),
                CAST(COUNT("K") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2M8RZ7S5_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2M8RZ7S5_4 AS (
    SELECT "K" AS "B",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 2)
            as BIGINT) AS "C",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 1)
            as BIGINT) AS "S"
    FROM CTE_2M8RZ7S5_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "B",
    "S",
    "C"
FROM CTE_2M8RZ7S5_4
ORDER BY "B"
/* END_OF_QUERY reference: default */
