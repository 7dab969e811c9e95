/* START_OF_QUERY reference: default */
WITH
CTE_G2B2MUTT_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[
                CAST(ARRAY[CAST(ROW(5, 'a') AS ROW(k BIGINT, tag VARCHAR)), CAST(ROW(7, 'b') AS ROW(k BIGINT, tag VARCHAR))] AS ARRAY(ROW(k BIGINT, tag VARCHAR)))
            ] AS ARRAY(ARRAY(ROW(k BIGINT, tag VARCHAR))))
        ) AS t1("RS")
    )
),
CTE_G2B2MUTT_1 AS (
    SELECT CAST("RS" AS ARRAY(ROW(k BIGINT, tag VARCHAR))) AS "RS"
    FROM CTE_G2B2MUTT_0
),
CTE_G2B2MUTT_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_8KJWHECQ_0 AS (
            (
                SELECT t2."UNIQUE_ID_XXX",
                    t2."ORDINALITY_NUMBER_XXX",
                    t2."K",
                    t2."TAG"
                FROM (
                    WITH
                    base2 AS (
                        SELECT ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,
                            "RS"
                        FROM CTE_G2B2MUTT_1
                    )
                    SELECT UNIQUE_ID_XXX,
                        CASE
                            WHEN "RS" IS NOT NULL THEN COALESCE(ORDINALITY_NUMBER_XXX, 0)
                        END AS ORDINALITY_NUMBER_XXX,
                        "K" AS "K",
                        "TAG" AS "TAG" /* Comes from the cross join */
                        FROM base2
                    LEFT JOIN UNNEST ("RS") WITH ORDINALITY AS t("K", "TAG", ORDINALITY_NUMBER_XXX) ON TRUE
                ) AS t2
            )
        ),
        CTE_8KJWHECQ_1 AS (
            SELECT CAST("K" AS BIGINT) AS "K",
                CAST("ORDINALITY_NUMBER_XXX" AS BIGINT) AS "ORDINALITY_NUMBER_XXX",
                CAST("TAG" AS VARCHAR) AS "TAG",
                CAST("UNIQUE_ID_XXX" AS BIGINT) AS "UNIQUE_ID_XXX"
            FROM CTE_8KJWHECQ_0
        ),
        CTE_8KJWHECQ_2 AS (
            SELECT CAST("K" + 1 AS BIGINT) AS "SC",
                "K",
                "ORDINALITY_NUMBER_XXX",
                "TAG",
                "UNIQUE_ID_XXX"
            FROM CTE_8KJWHECQ_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT "UNIQUE_ID_XXX",
            "ORDINALITY_NUMBER_XXX",
            "K",
            "TAG",
            "SC"
        FROM CTE_8KJWHECQ_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    ROW(
                        "K",
                        "TAG",
                        "SC")
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ARRAY(ROW(k BIGINT, tag VARCHAR, feature_or_field_dqudwhs1 BIGINT))
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST(ARRAY[] AS ARRAY(ROW(k BIGINT, tag VARCHAR, feature_or_field_dqudwhs1 BIGINT)))
        END AS "EXTEND_TMY4KCY8"
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_G2B2MUTT_3 AS (
    SELECT CAST(
        TRANSFORM("EXTEND_TMY4KCY8", x -> ROW(
            x."K",
            x."TAG",
            x."FEATURE_OR_FIELD_DQUDWHS1"
        ))
        as ARRAY(ROW(k BIGINT, tag VARCHAR, c BIGINT))) AS "EX"
    FROM CTE_G2B2MUTT_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "EX"
FROM CTE_G2B2MUTT_3
/* END_OF_QUERY reference: default */
