/* START_OF_QUERY reference: default */
WITH
CTE_KWNU2PKX_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `W`,
            field_3 as `V`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 1, CAST(NULL AS INT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(1, 2, 5) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(1, 3, CAST(NULL AS INT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(1, CAST(NULL AS INT64), 7) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(2, 4, 9) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>>)
            )
        )
    )
),
CTE_KWNU2PKX_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`V` AS INT64) AS `V`,
        CAST(`W` AS INT64) AS `W`
    FROM CTE_KWNU2PKX_0
),
CTE_KWNU2PKX_2 AS (
    SELECT (`W` > 1) AS `UNNAMED_FEATURE_26HESG`,
        `K`,
        `V`,
        `W`
    FROM CTE_KWNU2PKX_1
),
CTE_KWNU2PKX_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(MIN_BY(`V`, `W`) AS INT64),
                CAST(MAX_BY(`V`, `W`) AS INT64),
                CAST(IF(COUNT(`W`) = 0, NULL, ARRAY(
                    SELECT kept.extreme
                    FROM UNNEST(ARRAY_AGG(IF(`W` IS NULL, NULL, STRUCT(`V` AS extreme)) IGNORE NULLS ORDER BY `W` ASC)) AS kept WITH
                    OFFSET AS rank
                    WHERE rank < 2
                    ORDER BY rank
                )) AS ARRAY<INT64>),
                CAST(IF(COUNT(`W`) = 0, NULL, ARRAY(
                    SELECT kept.extreme
                    FROM UNNEST(ARRAY_AGG(IF(`W` IS NULL, NULL, STRUCT(`V` AS extreme)) IGNORE NULLS ORDER BY `W` DESC)) AS kept WITH
                    OFFSET AS rank
                    WHERE rank < 2
                    ORDER BY rank
                )) AS ARRAY<INT64>),
                CAST(MIN_BY(`V`, CASE
                    WHEN `UNNAMED_FEATURE_26HESG` THEN `W`
                END) AS INT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_KWNU2PKX_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_KWNU2PKX_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(2)]
        as INT64) AS `HI`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as ARRAY<INT64>) AS `HI_TWO`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(1)]
            as INT64) AS `LO`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(5)]
            as INT64) AS `LO_PAST_ONE`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as ARRAY<INT64>) AS `LO_TWO`,
        `K`
    FROM CTE_KWNU2PKX_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `LO`,
    `HI`,
    `LO_TWO`,
    `HI_TWO`,
    `LO_PAST_ONE`
FROM CTE_KWNU2PKX_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
