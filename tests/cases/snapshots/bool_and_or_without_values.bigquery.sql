/* START_OF_QUERY reference: default */
WITH
CTE_7PE7JWPN_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `P`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, TRUE) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(1, CAST(NULL AS BOOLEAN)) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(2, CAST(NULL AS BOOLEAN)) AS STRUCT<field_1 INT64, field_2 BOOLEAN>), CAST(STRUCT(3, FALSE) AS STRUCT<field_1 INT64, field_2 BOOLEAN>)] AS ARRAY<STRUCT<field_1 INT64, field_2 BOOLEAN>>)
            )
        )
    )
),
CTE_7PE7JWPN_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`P` AS BOOLEAN) AS `P`
    FROM CTE_7PE7JWPN_0
),
CTE_7PE7JWPN_2 AS (
    SELECT (`K` > 5) AS `UNNAMED_FEATURE_R3C42K`,
        (`K` > 5) AS `UNNAMED_FEATURE_U4TTJS`,
        `K`,
        `P`
    FROM CTE_7PE7JWPN_1
),
CTE_7PE7JWPN_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(COALESCE(LOGICAL_AND(`P`), TRUE) AS BOOLEAN),
                CAST(COALESCE(LOGICAL_OR(`P`), FALSE) AS BOOLEAN),
                CAST(COALESCE(LOGICAL_AND(CASE
                    WHEN `UNNAMED_FEATURE_U4TTJS` THEN `P`
                END), TRUE) AS BOOLEAN),
                CAST(COALESCE(LOGICAL_OR(CASE
                    WHEN `UNNAMED_FEATURE_R3C42K` THEN `P`
                END), FALSE) AS BOOLEAN)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_7PE7JWPN_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_7PE7JWPN_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(1)]
        as BOOLEAN) AS `EVERY`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as BOOLEAN) AS `EVERY_KEPT`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(2)]
            as BOOLEAN) AS `SOME`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as BOOLEAN) AS `SOME_KEPT`,
        `K`
    FROM CTE_7PE7JWPN_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `EVERY`,
    `SOME`,
    `EVERY_KEPT`,
    `SOME_KEPT`
FROM CTE_7PE7JWPN_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
