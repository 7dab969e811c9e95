/* START_OF_QUERY reference: default */
WITH
CTE_G2B2MUTT_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[
                CAST(ARRAY[CAST(STRUCT(5, 'a') AS STRUCT<k INT64, tag STRING>), CAST(STRUCT(7, 'b') AS STRUCT<k INT64, tag STRING>)] AS ARRAY<STRUCT<k INT64, tag STRING>>)
            ] AS ARRAY<ARRAY<STRUCT<k INT64, tag STRING>>>)
        ) AS `RS`
    )
),
CTE_G2B2MUTT_1 AS (
    SELECT CAST(`RS` AS ARRAY<STRUCT<k INT64, tag STRING>>) AS `RS`
    FROM CTE_G2B2MUTT_0
),
CTE_G2B2MUTT_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_8KJWHECQ_0 AS (
            (
                SELECT t2.`UNIQUE_ID_XXX`,
                    t2.`ORDINALITY_NUMBER_XXX`,
                    t2.`K`,
                    t2.`TAG`
                FROM (
                    WITH
                    base2 AS (
                        SELECT ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,
                            `RS`
                        FROM CTE_G2B2MUTT_1
                    )
                    SELECT UNIQUE_ID_XXX,
                        CASE
                            WHEN `RS` IS NOT NULL THEN COALESCE(ELEMENT_OFFSET_XXX + 1, 0)
                        END AS ORDINALITY_NUMBER_XXX,
                        items.`K` AS `K`,
                        items.`TAG` AS `TAG` /* Comes from the cross join */
                        FROM base2
                    LEFT JOIN UNNEST(`RS`) as items WITH
                    OFFSET AS ELEMENT_OFFSET_XXX
                ) AS t2
            )
        ),
        CTE_8KJWHECQ_1 AS (
            SELECT CAST(`K` AS INT64) AS `K`,
                CAST(`ORDINALITY_NUMBER_XXX` AS INT64) AS `ORDINALITY_NUMBER_XXX`,
                CAST(`TAG` AS STRING) AS `TAG`,
                CAST(`UNIQUE_ID_XXX` AS INT64) AS `UNIQUE_ID_XXX`
            FROM CTE_8KJWHECQ_0
        ),
        CTE_8KJWHECQ_2 AS (
            SELECT CAST(`K` + 1 AS INT64) AS `SC`,
                `K`,
                `ORDINALITY_NUMBER_XXX`,
                `TAG`,
                `UNIQUE_ID_XXX`
            FROM CTE_8KJWHECQ_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT `UNIQUE_ID_XXX`,
            `ORDINALITY_NUMBER_XXX`,
            `K`,
            `TAG`,
            `SC`
        FROM CTE_8KJWHECQ_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    STRUCT(
                        `K`,
                        `TAG`,
                        `SC`)
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ARRAY<STRUCT<k INT64, tag STRING, feature_or_field_dqudwhs1 INT64>>
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ARRAY<STRUCT<k INT64, tag STRING, feature_or_field_dqudwhs1 INT64>>)
        END AS `EXTEND_TMY4KCY8`
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_G2B2MUTT_3 AS (
    SELECT CAST(
        ARRAY(
            SELECT AS STRUCT x.`K`,
                x.`TAG`,
                x.`FEATURE_OR_FIELD_DQUDWHS1`
            FROM UNNEST(`EXTEND_TMY4KCY8`) x
        )
        as ARRAY<STRUCT<k INT64, tag STRING, c INT64>>) AS `EX`
    FROM CTE_G2B2MUTT_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `EX`
FROM CTE_G2B2MUTT_3
/* END_OF_QUERY reference: default */
