/* START_OF_QUERY reference: default */
WITH
CTE_BCRG77U9_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[CAST(ROW(5, 'a') AS ROW(user_id BIGINT, tag VARCHAR)), CAST(ROW(2, 'b') AS ROW(user_id BIGINT, tag VARCHAR)), CAST(ROW(9, 'c') AS ROW(user_id BIGINT, tag VARCHAR))] AS ARRAY(ROW(user_id BIGINT, tag VARCHAR)))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(user_id BIGINT, tag VARCHAR)))), CAST(ROW(2, CAST(
                ARRAY[]
                AS ARRAY(ROW(user_id BIGINT, tag VARCHAR)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(user_id BIGINT, tag VARCHAR)))), CAST(ROW(3, CAST(NULL AS ARRAY(ROW(user_id BIGINT, tag VARCHAR)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(user_id BIGINT, tag VARCHAR)))), CAST(ROW(4,
                    CAST(ARRAY[CAST(ROW(1, 'd') AS ROW(user_id BIGINT, tag VARCHAR))] AS ARRAY(ROW(user_id BIGINT, tag VARCHAR)))
                ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(user_id BIGINT, tag VARCHAR))))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(ROW(user_id BIGINT, tag VARCHAR)))))
        ) AS t1("UID", "RS")
    )
),
CTE_BCRG77U9_1 AS (
    SELECT CAST("RS" AS ARRAY(ROW(user_id BIGINT, tag VARCHAR))) AS "RS",
        CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_BCRG77U9_0
),
CTE_BCRG77U9_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_2GEAE1EZ_0 AS (
            (
                SELECT t2."UNIQUE_ID_XXX",
                    t2."ORDINALITY_NUMBER_XXX",
                    t2."UID",
                    t2."K",
                    t2."TAG"
                FROM (
                    WITH
                    base2 AS (
                        SELECT ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,
                            "UID",
                            "RS"
                        FROM CTE_BCRG77U9_1
                    )
                    SELECT UNIQUE_ID_XXX,
                        CASE
                            WHEN "RS" IS NOT NULL THEN COALESCE(ORDINALITY_NUMBER_XXX, 0)
                        END AS ORDINALITY_NUMBER_XXX,
                        "UID",
                        "USER_ID" AS "K",
                        "TAG" AS "TAG" /* Comes from the cross join */
                        FROM base2
                    LEFT JOIN UNNEST ("RS") WITH ORDINALITY AS t("USER_ID", "TAG", ORDINALITY_NUMBER_XXX) ON TRUE
                ) AS t2
            )
        ),
        CTE_2GEAE1EZ_1 AS (
            SELECT CAST("K" AS BIGINT) AS "K",
                CAST("ORDINALITY_NUMBER_XXX" AS BIGINT) AS "ORDINALITY_NUMBER_XXX",
                CAST("TAG" AS VARCHAR) AS "TAG",
                CAST("UID" AS BIGINT) AS "UID",
                CAST("UNIQUE_ID_XXX" AS BIGINT) AS "UNIQUE_ID_XXX"
            FROM CTE_2GEAE1EZ_0
        ),
        CTE_2GEAE1EZ_2 AS (
            SELECT CAST(CAST("K" * 3 AS BIGINT) + 1 AS BIGINT) AS "SCORE",
                "K",
                "ORDINALITY_NUMBER_XXX",
                "TAG",
                "UID",
                "UNIQUE_ID_XXX"
            FROM CTE_2GEAE1EZ_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT "UNIQUE_ID_XXX",
            "ORDINALITY_NUMBER_XXX",
            "UID",
            "K",
            "TAG",
            "SCORE"
        FROM CTE_2GEAE1EZ_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        ANY_VALUE("UID") AS "UID",
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    ROW(
                        "K",
                        "TAG",
                        "SCORE")
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ARRAY(ROW(user_id BIGINT, tag VARCHAR, feature_or_field_2ahgzfsh BIGINT))
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST(ARRAY[] AS ARRAY(ROW(user_id BIGINT, tag VARCHAR, feature_or_field_2ahgzfsh BIGINT)))
        END AS "EXTEND_TMY4KCY8"
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_BCRG77U9_3 AS (
    SELECT CAST(
        TRANSFORM("EXTEND_TMY4KCY8", x -> ROW(
            x."USER_ID",
            x."TAG",
            x."FEATURE_OR_FIELD_2AHGZFSH"
        ))
        as ARRAY(ROW(user_id BIGINT, tag VARCHAR, s BIGINT))) AS "EX",
        CAST("UID" + 0 AS BIGINT) AS "ID"
    FROM CTE_BCRG77U9_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "EX"
FROM CTE_BCRG77U9_3
ORDER BY "ID"
/* END_OF_QUERY reference: default */
