/* START_OF_QUERY reference: default */
WITH
CTE_G2B2MUTT_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[
                CAST(ARRAY[CAST(STRUCT(4) AS STRUCT<uid INT64>), CAST(STRUCT(7) AS STRUCT<uid INT64>)] AS ARRAY<STRUCT<uid INT64>>)
            ] AS ARRAY<ARRAY<STRUCT<uid INT64>>>)
        ) AS `RS`
    )
),
CTE_G2B2MUTT_1 AS (
    SELECT CAST(`RS` AS ARRAY<STRUCT<uid INT64>>) AS `RS`
    FROM CTE_G2B2MUTT_0
),
CTE_G2B2MUTT_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_2ECJZ1ZN_0 AS (
            (
                SELECT t2.`UNIQUE_ID_XXX`,
                    t2.`ORDINALITY_NUMBER_XXX`,
                    t2.`U`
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
                        items.`UID` AS `U` /* Comes from the cross join */
                        FROM base2
                    LEFT JOIN UNNEST(`RS`) as items WITH
                    OFFSET AS ELEMENT_OFFSET_XXX
                ) AS t2
            )
        ),
        CTE_2ECJZ1ZN_1 AS (
            SELECT CAST(`ORDINALITY_NUMBER_XXX` AS INT64) AS `ORDINALITY_NUMBER_XXX`,
                CAST(`U` AS INT64) AS `U`,
                CAST(`UNIQUE_ID_XXX` AS INT64) AS `UNIQUE_ID_XXX`
            FROM CTE_2ECJZ1ZN_0
        ),
        CTE_2ECJZ1ZN_2 AS (
            SELECT CAST(ARRAY[`U`] AS ARRAY<INT64>) AS `D`,
                `ORDINALITY_NUMBER_XXX`,
                `U`,
                `UNIQUE_ID_XXX`
            FROM CTE_2ECJZ1ZN_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT `UNIQUE_ID_XXX`,
            `ORDINALITY_NUMBER_XXX`,
            `U`,
            `D`
        FROM CTE_2ECJZ1ZN_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    STRUCT(
                        `U`,
                        `D`)
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ARRAY<STRUCT<uid INT64, feature_or_field_gttur2nj ARRAY<INT64>>>
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ARRAY<STRUCT<uid INT64, feature_or_field_gttur2nj ARRAY<INT64>>>)
        END AS `EXTEND_TMY4KCY8`
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_G2B2MUTT_3 AS (
    SELECT CAST(
        ARRAY(
            SELECT AS STRUCT x.`UID`,
                x.`FEATURE_OR_FIELD_GTTUR2NJ`
            FROM UNNEST(`EXTEND_TMY4KCY8`) x
        )
        as ARRAY<STRUCT<uid INT64, dd ARRAY<INT64>>>) AS `EX`
    FROM CTE_G2B2MUTT_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `EX`
FROM CTE_G2B2MUTT_3
/* END_OF_QUERY reference: default */
