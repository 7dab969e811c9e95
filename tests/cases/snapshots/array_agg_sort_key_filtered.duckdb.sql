/* START_OF_QUERY reference: default */
WITH
CTE_26DM2HRY_0 AS (
    (
        SELECT t['field_1'] as "X",
            t['field_2'] as "Y"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("field_1" := 4, "field_2" := 100), STRUCT_PACK("field_1" := 2, "field_2" := 5), STRUCT_PACK("field_1" := 1, "field_2" := 3), STRUCT_PACK("field_1" := 3, "field_2" := 7)] AS ROW("field_1" BIGINT, "field_2" BIGINT)[])
            ) as t
        )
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
                CAST([] AS BIGINT[])),
            COALESCE(
                ARRAY_AGG(
                    "Y"
                    ORDER BY "X"
                ),
                CAST([] AS BIGINT[]))
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_26DM2HRY_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_26DM2HRY_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_2SXHSJ2A", 2)
        as BIGINT[]) AS "ALL_VALUES",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 1)
            as BIGINT[]) AS "PAST_ONE"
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
