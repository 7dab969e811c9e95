/* START_OF_QUERY reference: default */
WITH
CTE_BCRG77U9_0 AS (
    (
        SELECT field_1 as `UID`,
            field_2 as `RS`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1,
                    CAST(ARRAY[CAST(STRUCT(5, 'a') AS STRUCT<user_id INT64, tag STRING>), CAST(STRUCT(2, 'b') AS STRUCT<user_id INT64, tag STRING>), CAST(STRUCT(9, 'c') AS STRUCT<user_id INT64, tag STRING>)] AS ARRAY<STRUCT<user_id INT64, tag STRING>>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<user_id INT64, tag STRING>>>), CAST(STRUCT(2, CAST(
                    ARRAY[]
                    AS ARRAY<STRUCT<user_id INT64, tag STRING>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<user_id INT64, tag STRING>>>), CAST(STRUCT(3, CAST(NULL AS ARRAY<STRUCT<user_id INT64, tag STRING>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<user_id INT64, tag STRING>>>), CAST(STRUCT(4,
                        CAST(ARRAY[CAST(STRUCT(1, 'd') AS STRUCT<user_id INT64, tag STRING>)] AS ARRAY<STRUCT<user_id INT64, tag STRING>>)
                    ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<user_id INT64, tag STRING>>>)] AS ARRAY<STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<user_id INT64, tag STRING>>>>)
            )
        )
    )
),
CTE_BCRG77U9_1 AS (
    SELECT CAST(`RS` AS ARRAY<STRUCT<user_id INT64, tag STRING>>) AS `RS`,
        CAST(`UID` AS INT64) AS `UID`
    FROM CTE_BCRG77U9_0
),
CTE_BCRG77U9_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_2GEAE1EZ_0 AS (
            (
                SELECT t2.`UNIQUE_ID_XXX`,
                    t2.`ORDINALITY_NUMBER_XXX`,
                    t2.`UID`,
                    t2.`K`,
                    t2.`TAG`
                FROM (
                    WITH
                    base2 AS (
                        SELECT ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,
                            `UID`,
                            `RS`
                        FROM CTE_BCRG77U9_1
                    )
                    SELECT UNIQUE_ID_XXX,
                        CASE
                            WHEN `RS` IS NOT NULL THEN COALESCE(ELEMENT_OFFSET_XXX + 1, 0)
                        END AS ORDINALITY_NUMBER_XXX,
                        `UID`,
                        items.`USER_ID` AS `K`,
                        items.`TAG` AS `TAG` /* Comes from the cross join */
                        FROM base2
                    LEFT JOIN UNNEST(`RS`) as items WITH
                    OFFSET AS ELEMENT_OFFSET_XXX
                ) AS t2
            )
        ),
        CTE_2GEAE1EZ_1 AS (
            SELECT CAST(`K` AS INT64) AS `K`,
                CAST(`ORDINALITY_NUMBER_XXX` AS INT64) AS `ORDINALITY_NUMBER_XXX`,
                CAST(`TAG` AS STRING) AS `TAG`,
                CAST(`UID` AS INT64) AS `UID`,
                CAST(`UNIQUE_ID_XXX` AS INT64) AS `UNIQUE_ID_XXX`
            FROM CTE_2GEAE1EZ_0
        ),
        CTE_2GEAE1EZ_2 AS (
            SELECT CAST(CAST(`K` * 3 AS INT64) + 1 AS INT64) AS `SCORE`,
                `K`,
                `ORDINALITY_NUMBER_XXX`,
                `TAG`,
                `UID`,
                `UNIQUE_ID_XXX`
            FROM CTE_2GEAE1EZ_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT `UNIQUE_ID_XXX`,
            `ORDINALITY_NUMBER_XXX`,
            `UID`,
            `K`,
            `TAG`,
            `SCORE`
        FROM CTE_2GEAE1EZ_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        ANY_VALUE(`UID`) AS `UID`,
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    STRUCT(
                        `K`,
                        `TAG`,
                        `SCORE`)
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ARRAY<STRUCT<user_id INT64, tag STRING, feature_or_field_2ahgzfsh INT64>>
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ARRAY<STRUCT<user_id INT64, tag STRING, feature_or_field_2ahgzfsh INT64>>)
        END AS `EXTEND_TMY4KCY8`
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_BCRG77U9_3 AS (
    SELECT CAST(
        ARRAY(
            SELECT AS STRUCT x.`USER_ID`,
                x.`TAG`,
                x.`FEATURE_OR_FIELD_2AHGZFSH`
            FROM UNNEST(`EXTEND_TMY4KCY8`) x
        )
        as ARRAY<STRUCT<user_id INT64, tag STRING, s INT64>>) AS `EX`,
        CAST(`UID` + 0 AS INT64) AS `ID`
    FROM CTE_BCRG77U9_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `EX`
FROM CTE_BCRG77U9_3
ORDER BY `ID`
/* END_OF_QUERY reference: default */
