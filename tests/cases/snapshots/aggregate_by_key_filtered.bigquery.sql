/* START_OF_QUERY reference: default */
WITH
CTE_JXK9P4Q1_0 AS (
    (
        SELECT field_1 as `X`,
            field_2 as `Y`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 3) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(2, 5) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(3, 7) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(4, 100) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_JXK9P4Q1_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`,
        CAST(`Y` AS INT64) AS `Y`
    FROM CTE_JXK9P4Q1_0
),
CTE_JXK9P4Q1_2 AS (
    SELECT (`X` < 4) AS `UNNAMED_FEATURE_23WP9T`,
        (`X` > 1) AS `UNNAMED_FEATURE_EE3GQM`,
        (`X` > 1) AS `UNNAMED_FEATURE_V15EG4`,
        `X`,
        `Y`
    FROM CTE_JXK9P4Q1_1
),
CTE_JXK9P4Q1_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(MIN_BY(`Y`, `X`) AS INT64),
            CAST(MAX_BY(`Y`, `X`) AS INT64),
            CAST(MIN_BY(`Y`, CASE
                WHEN `UNNAMED_FEATURE_V15EG4` THEN `X`
            END) AS INT64),
            CAST(MAX_BY(`Y`, CASE
                WHEN `UNNAMED_FEATURE_23WP9T` THEN `X`
            END) AS INT64),
            CAST(IF(COUNT(CASE
                WHEN `UNNAMED_FEATURE_EE3GQM` THEN `X`
            END) = 0, NULL, ARRAY(
                SELECT kept.extreme
                FROM UNNEST(ARRAY_AGG(IF(CASE
                    WHEN `UNNAMED_FEATURE_EE3GQM` THEN `X`
                END IS NULL, NULL, STRUCT(`Y` AS extreme)) IGNORE NULLS ORDER BY CASE
                    WHEN `UNNAMED_FEATURE_EE3GQM` THEN `X`
                END ASC)) AS kept WITH
                OFFSET AS rank
                WHERE rank < 2
                ORDER BY rank
            )) AS ARRAY<INT64>)
        ) AS `AGGREGATE_2SXHSJ2A`
        FROM CTE_JXK9P4Q1_2
    )
    SELECT `AGGREGATE_2SXHSJ2A`
    FROM AGGREGATION
),
CTE_JXK9P4Q1_4 AS (
    SELECT CAST(
        `AGGREGATE_2SXHSJ2A`[ORDINAL(2)]
        as INT64) AS `HIGH`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(4)]
            as INT64) AS `HIGH_BELOW_FOUR`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(1)]
            as INT64) AS `LOW`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(3)]
            as INT64) AS `LOW_PAST_ONE`,
        CAST(
            `AGGREGATE_2SXHSJ2A`[ORDINAL(5)]
            as ARRAY<INT64>) AS `TWO_LOWEST_PAST_ONE`
    FROM CTE_JXK9P4Q1_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `LOW`,
    `HIGH`,
    `LOW_PAST_ONE`,
    `HIGH_BELOW_FOUR`,
    `TWO_LOWEST_PAST_ONE`
FROM CTE_JXK9P4Q1_4
/* END_OF_QUERY reference: default */
