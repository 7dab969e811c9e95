/* START_OF_QUERY reference: default */
WITH
CTE_26DM2HRY_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 4, 'field_2', 100), NAMED_STRUCT('field_1', 2, 'field_2', 5), NAMED_STRUCT('field_1', 1, 'field_2', 3), NAMED_STRUCT('field_1', 3, 'field_2', 7)))) AS t1("X", "Y")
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
        SELECT struct(
            COALESCE(
                ARRAY_AGG(
                    "Y"
                    ORDER BY ("X") DESC
                )
                FILTER (WHERE "UNNAMED_FEATURE_23QN28"),
                CAST(make_array() AS ARRAY<BIGINT>)),
            COALESCE(
                ARRAY_AGG(
                    "Y"
                    ORDER BY ("X")
                ),
                CAST(make_array() AS ARRAY<BIGINT>))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_26DM2HRY_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_26DM2HRY_4 AS (
    SELECT get_field("AGGREGATE_2SXHSJ2A", 'c1') AS "ALL_VALUES",
        get_field("AGGREGATE_2SXHSJ2A", 'c0') AS "PAST_ONE"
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
