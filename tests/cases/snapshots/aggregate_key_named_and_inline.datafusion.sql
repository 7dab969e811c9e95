/* START_OF_QUERY reference: default */
WITH
CTE_ENRWMWUM_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3, 4, 5)) AS t1("X")
    )
),
CTE_ENRWMWUM_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_ENRWMWUM_0
),
CTE_ENRWMWUM_2 AS (
    SELECT ((CAST("X" + 1 AS BIGINT)) % 3) AS "K",
        "X"
    FROM CTE_ENRWMWUM_1
),
CTE_ENRWMWUM_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            struct(
                CAST(SUM("K") AS BIGINT),
                CAST(COUNT("X") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_ENRWMWUM_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_ENRWMWUM_4 AS (
    SELECT get_field("AGGREGATE_22PYMABR", 'c1') AS "C",
        "K" AS "P",
        "K" AS "Q",
        get_field("AGGREGATE_22PYMABR", 'c0') AS "S"
    FROM CTE_ENRWMWUM_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "P",
    "Q",
    "S",
    "C"
FROM CTE_ENRWMWUM_4
ORDER BY "P"
/* END_OF_QUERY reference: default */
