/* START_OF_QUERY reference: default */
WITH
CTE_25BU3EQD_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS BIGINT[])
        ) AS "X"
    )
),
CTE_25BU3EQD_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_25BU3EQD_0
),
CTE_25BU3EQD_2 AS (
    SELECT MOD((CAST("X" + 1 AS BIGINT)), 3) AS "K",
        "X"
    FROM CTE_25BU3EQD_1
),
CTE_25BU3EQD_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(SUM("X") AS BIGINT),
                CAST(COUNT("X") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_25BU3EQD_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_25BU3EQD_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_22PYMABR", 2)
        as BIGINT) AS "C",
        CAST(
            struct_extract_at("AGGREGATE_22PYMABR", 1)
            as BIGINT) AS "S",
        CAST(("K") * 10 AS BIGINT) AS "TEN_K",
        "K"
    FROM CTE_25BU3EQD_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "TEN_K",
    "S",
    "C"
FROM CTE_25BU3EQD_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
