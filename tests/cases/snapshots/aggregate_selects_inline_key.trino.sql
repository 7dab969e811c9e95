/* START_OF_QUERY reference: default */
WITH
CTE_25BU3EQD_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS ARRAY(BIGINT))
        ) AS t1("X")
    )
),
CTE_25BU3EQD_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_25BU3EQD_0
),
CTE_25BU3EQD_2 AS (
    SELECT MOD((CAST("X" + 1 AS BIGINT)), 3) AS "UNNAMED_FEATURE_2KKR3D",
        "X"
    FROM CTE_25BU3EQD_1
),
CTE_25BU3EQD_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "UNNAMED_FEATURE_2KKR3D",
            (
                CAST(SUM("X") AS BIGINT),
                CAST(COUNT("X") AS BIGINT)
            ) AS "AGGREGATE_NTDEYD1J"
        FROM CTE_25BU3EQD_2
        GROUP BY "UNNAMED_FEATURE_2KKR3D"
    )
    SELECT "UNNAMED_FEATURE_2KKR3D",
        "AGGREGATE_NTDEYD1J"
    FROM AGGREGATION
),
CTE_25BU3EQD_4 AS (
    SELECT CAST(
        "AGGREGATE_NTDEYD1J"[2]
        as BIGINT) AS "C",
        "UNNAMED_FEATURE_2KKR3D" AS "K",
        CAST(
            "AGGREGATE_NTDEYD1J"[1]
            as BIGINT) AS "S",
        CAST(("UNNAMED_FEATURE_2KKR3D") * 10 AS BIGINT) AS "TEN_K"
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
