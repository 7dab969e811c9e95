/* START_OF_QUERY reference: default */
WITH
CTE_26DM2HRY_0 AS (
    (
        SELECT field_1 as `X`,
            field_2 as `Y`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(4, 100) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(2, 5) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(1, 3) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(3, 7) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_26DM2HRY_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`,
        CAST(`Y` AS INT64) AS `Y`
    FROM CTE_26DM2HRY_0
),
CTE_26DM2HRY_2 AS (
    SELECT (`X` > 1) AS `UNNAMED_FEATURE_23QN28`,
        `X`,
        `Y`
    FROM CTE_26DM2HRY_1
),
CTE_26DM2HRY_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            COALESCE(
                ARRAY_AGG(
                    IF(`UNNAMED_FEATURE_23QN28`, `Y`, NULL) IGNORE NULLS
                    ORDER BY `X` DESC
                ),
                CAST([] AS ARRAY<INT64>)),
            COALESCE(
                ARRAY_AGG(
                    `Y`
                    ORDER BY `X`
                ),
                CAST([] AS ARRAY<INT64>))
        ) AS `AGGREGATE_2SXHSJ2A`
        FROM CTE_26DM2HRY_2
    )
    SELECT `AGGREGATE_2SXHSJ2A`
    FROM AGGREGATION
),
CTE_26DM2HRY_4 AS (
    SELECT CAST(
        `AGGREGATE_2SXHSJ2A`[ORDINAL(2)]
        as ARRAY<INT64>) AS `ALL_VALUES`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(1)]
            as ARRAY<INT64>) AS `PAST_ONE`
    FROM CTE_26DM2HRY_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `PAST_ONE`,
    `ALL_VALUES`
FROM CTE_26DM2HRY_4
/* END_OF_QUERY reference: default */
