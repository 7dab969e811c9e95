/* START_OF_QUERY reference: default */
WITH
CTE_26DM2HRY_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(4, 100) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(2, 5) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(1, 3) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(3, 7) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
        ) AS t1("X", "Y")
    )
),
CTE_26DM2HRY_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X",
        CAST("Y" AS BIGINT) AS "Y"
    FROM CTE_26DM2HRY_0
),
CTE_26DM2HRY_2 AS (
    SELECT ("X" > 1) AS "UNNAMED_FEATURE_23QN28",
        "X",
        "Y"
    FROM CTE_26DM2HRY_1
),
CTE_26DM2HRY_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            COALESCE(
                ARRAY_AGG(
                    "Y"
                    ORDER BY "X" DESC
                )
                FILTER (WHERE "UNNAMED_FEATURE_23QN28"),
                CAST(ARRAY[] AS ARRAY(BIGINT))),
            COALESCE(
                ARRAY_AGG(
                    "Y"
                    ORDER BY "X"
                ),
                CAST(ARRAY[] AS ARRAY(BIGINT)))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_26DM2HRY_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_26DM2HRY_4 AS (
    SELECT CAST(
        "AGGREGATE_2SXHSJ2A"[2]
        as ARRAY(BIGINT)) AS "ALL_VALUES",
        CAST(
            "AGGREGATE_2SXHSJ2A"[1]
            as ARRAY(BIGINT)) AS "PAST_ONE"
    FROM CTE_26DM2HRY_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "PAST_ONE",
    "ALL_VALUES"
FROM CTE_26DM2HRY_4
/* END_OF_QUERY reference: default */
