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
    base_aggregation AS (
        /* OLVEX START (EXTEND_TMY4KCY8) */ /* START_OF_QUERY reference: extend_with_aggregation */
        WITH
        CTE_SP8U5UXE_0 AS (
            (
                SELECT field_1 as `K`,
                    field_2 as `O`
                FROM (
                    SELECT *
                    FROM UNNEST(
                        CAST(ARRAY[CAST(STRUCT(5, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(5, 2) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(7, 1) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
                    )
                )
            )
        ),
        CTE_SP8U5UXE_1 AS (
            SELECT CAST(`K` AS INT64) AS `K`,
                CAST(`O` AS INT64) AS `O`
            FROM CTE_SP8U5UXE_0
        ),
        CTE_SP8U5UXE_2 AS (
            WITH
            AGGREGATION AS (
                SELECT `K`,
                    (
                        CAST(SUM(`O`) AS INT64)
                    ) AS `SC`
                FROM CTE_SP8U5UXE_1
                GROUP BY `K`
            )
            SELECT `K`,
                `SC`
            FROM AGGREGATION
        )
        /*
    reference = extend_with_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT `K`,
            `SC`
        FROM CTE_SP8U5UXE_2
        /* END_OF_QUERY reference: extend_with_aggregation */ /* OLVEX END (EXTEND_TMY4KCY8) */
        ),
    base_elements AS (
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
            items.`K` AS `BASE_FIELD_1_XXX`,
            items.`TAG` AS `BASE_FIELD_2_XXX` /* Comes from the cross join */
            FROM base2
        LEFT JOIN UNNEST(`RS`) as items WITH
        OFFSET AS ELEMENT_OFFSET_XXX
    )
    SELECT base_elements.UNIQUE_ID_XXX,
        CASE
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    STRUCT(
                        base_elements.`BASE_FIELD_1_XXX`,
                        base_elements.`BASE_FIELD_2_XXX`,
                        base_aggregation.`SC`)
                    ORDER BY base_elements.ORDINALITY_NUMBER_XXX
                )
                AS ARRAY<STRUCT<k INT64, tag STRING, feature_or_field_dqudwhs1 INT64>>
            )
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ARRAY<STRUCT<k INT64, tag STRING, feature_or_field_dqudwhs1 INT64>>)
        END AS `EXTEND_TMY4KCY8`
    FROM base_elements
    LEFT JOIN base_aggregation ON base_elements.`BASE_FIELD_1_XXX` = base_aggregation.`K`
    GROUP BY base_elements.UNIQUE_ID_XXX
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
