/* START_OF_QUERY reference: default */
WITH
CTE_JKPZTE6P_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `V`,
            field_3 as `W`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 5, 2) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(1, 20, 1) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(1, 7, 3) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(2, 3, 9) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>), CAST(STRUCT(3, 4, CAST(NULL AS INT64)) AS STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64, field_3 INT64>>)
            )
        )
    )
),
CTE_JKPZTE6P_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`V` AS INT64) AS `V`,
        CAST(`W` AS INT64) AS `W`
    FROM CTE_JKPZTE6P_0
),
CTE_JKPZTE6P_2 AS (
    SELECT (`W` > 1) AS `UNNAMED_FEATURE_2JG4ZU`,
        (`V` > 4) AS `UNNAMED_FEATURE_6M7TR7`,
        (`V` < 20) AS `UNNAMED_FEATURE_9XWRSF`,
        `K`,
        `V`,
        `W`
    FROM CTE_JKPZTE6P_1
),
CTE_JKPZTE6P_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(IF(COUNT(`W`) = 0, NULL, ARRAY(
                    SELECT kept.extreme
                    FROM UNNEST(ARRAY_AGG(IF(`W` IS NULL, NULL, STRUCT(`V` AS extreme)) IGNORE NULLS ORDER BY `W` DESC)) AS kept WITH
                    OFFSET AS rank
                    WHERE rank < 2
                    ORDER BY rank
                )) AS ARRAY<INT64>),
                CAST(IF(COUNT(CASE
                    WHEN `UNNAMED_FEATURE_6M7TR7` THEN `W`
                END) = 0, NULL, ARRAY(
                    SELECT kept.extreme
                    FROM UNNEST(ARRAY_AGG(IF(CASE
                        WHEN `UNNAMED_FEATURE_6M7TR7` THEN `W`
                    END IS NULL, NULL, STRUCT(`V` AS extreme)) IGNORE NULLS ORDER BY CASE
                        WHEN `UNNAMED_FEATURE_6M7TR7` THEN `W`
                    END ASC)) AS kept WITH
                    OFFSET AS rank
                    WHERE rank < 2
                    ORDER BY rank
                )) AS ARRAY<INT64>),
                CAST(IF(COUNT(CASE
                    WHEN `UNNAMED_FEATURE_2JG4ZU` THEN `V`
                END) = 0, NULL, ARRAY(
                    SELECT kept
                    FROM UNNEST(ARRAY_AGG(CASE
                        WHEN `UNNAMED_FEATURE_2JG4ZU` THEN `V`
                    END IGNORE NULLS ORDER BY CASE
                        WHEN `UNNAMED_FEATURE_2JG4ZU` THEN `V`
                    END ASC)) AS kept WITH
                    OFFSET AS rank
                    WHERE rank < 2
                    ORDER BY rank
                )) AS ARRAY<INT64>),
                CAST(MAX_BY(`V`, CASE
                    WHEN `UNNAMED_FEATURE_9XWRSF` THEN `W`
                END) AS INT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_JKPZTE6P_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_JKPZTE6P_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(2)]
        as ARRAY<INT64>) AS `LOW_BY_W_FILTERED`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(3)]
            as ARRAY<INT64>) AS `LOW_TWO`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(1)]
            as ARRAY<INT64>) AS `TOP_BY_W`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(4)]
            as INT64) AS `TOP_BY_W_FILTERED`,
        `K`
    FROM CTE_JKPZTE6P_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `K`,
    `TOP_BY_W`,
    `LOW_BY_W_FILTERED`,
    `LOW_TWO`,
    `TOP_BY_W_FILTERED`
FROM CTE_JKPZTE6P_4
ORDER BY `K`
/* END_OF_QUERY reference: default */
