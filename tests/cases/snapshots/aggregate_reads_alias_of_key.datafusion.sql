/* START_OF_QUERY reference: default */
WITH
CTE_2M8RZ7S5_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3, 4, 5)) AS t1("X")
    )
),
CTE_2M8RZ7S5_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_2M8RZ7S5_0
),
CTE_2M8RZ7S5_2 AS (
    SELECT ("X" % 3) AS "K"
    FROM CTE_2M8RZ7S5_1
),
CTE_2M8RZ7S5_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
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
        get_field("AGGREGATE_22PYMABR", 'c1') AS "C",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "S"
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
