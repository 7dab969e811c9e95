/* START_OF_QUERY reference: default */
WITH
CTE_2QSR5B5E_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, TRUE) AS ROW(field_1 BIGINT, field_2 BOOLEAN)), CAST(ROW(1, CAST(NULL AS BOOLEAN)) AS ROW(field_1 BIGINT, field_2 BOOLEAN)), CAST(ROW(2, CAST(NULL AS BOOLEAN)) AS ROW(field_1 BIGINT, field_2 BOOLEAN)), CAST(ROW(3, FALSE) AS ROW(field_1 BIGINT, field_2 BOOLEAN))] AS ARRAY(ROW(field_1 BIGINT, field_2 BOOLEAN)))
        ) AS t1("K", "P")
    )
),
CTE_2QSR5B5E_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("P" AS BOOLEAN) AS "P"
    FROM CTE_2QSR5B5E_0
),
CTE_2QSR5B5E_2 AS (
    SELECT (NOT "P") AS "UNNAMED_FEATURE_GFE5QY",
        "K",
        "P"
    FROM CTE_2QSR5B5E_1
),
CTE_2QSR5B5E_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                CAST(COUNT_IF("P") AS BIGINT),
                CAST(COUNT_IF("P") FILTER (WHERE "UNNAMED_FEATURE_GFE5QY") AS BIGINT)
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_2QSR5B5E_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_2QSR5B5E_4 AS (
    SELECT CAST(
        "AGGREGATE_22PYMABR"[1]
        as BIGINT) AS "C",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as BIGINT) AS "F",
        "K"
    FROM CTE_2QSR5B5E_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "C",
    "F"
FROM CTE_2QSR5B5E_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
