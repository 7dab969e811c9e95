/* START_OF_QUERY reference: default */
WITH
CTE_BCRG77U9_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[CAST(ROW(2, 'a') AS ROW(user_id BIGINT, tag VARCHAR)), CAST(ROW(7, 'b') AS ROW(user_id BIGINT, tag VARCHAR)), CAST(ROW(0, 'c') AS ROW(user_id BIGINT, tag VARCHAR))] AS ARRAY(ROW(user_id BIGINT, tag VARCHAR)))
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
    base_aggregation AS (
        /* OLVEX START (EXTEND_TMY4KCY8) */ /* START_OF_QUERY reference: extend_with_aggregation */
        WITH
        CTE_235MJZ1G_0 AS (
            (
                SELECT t2."O"
                FROM (
                    SELECT O
                    FROM (
                        VALUES (0),
                            (1),
                            (2),
                            (3),
                            (4),
                            (5),
                            (6),
                            (7),
                            (8)
                    ) AS V(O)
                ) AS t2
            )
        ),
        CTE_235MJZ1G_1 AS (
            SELECT CAST("O" AS BIGINT) AS "O"
            FROM CTE_235MJZ1G_0
        ),
        CTE_235MJZ1G_2 AS (
            SELECT MOD("O", 3) AS "K",
                CAST("O" * 10 AS BIGINT) AS "V"
            FROM CTE_235MJZ1G_1
        ),
        CTE_235MJZ1G_3 AS (
            WITH
            AGGREGATION AS (
                SELECT "K",
                    (
                        CAST(SUM("V") AS BIGINT)
                    ) AS "TOTAL"
                FROM CTE_235MJZ1G_2
                GROUP BY "K"
            )
            SELECT "K",
                "TOTAL"
            FROM AGGREGATION
        )
        /*
    reference = extend_with_aggregation [final layer=4]
    CteTypeEnum.FINAL
    */
        SELECT "K",
            "TOTAL"
        FROM CTE_235MJZ1G_3
        /* END_OF_QUERY reference: extend_with_aggregation */ /* OLVEX END (EXTEND_TMY4KCY8) */
        ),
    base_elements AS (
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
            "USER_ID" AS "BASE_FIELD_1_XXX",
            "TAG" AS "BASE_FIELD_2_XXX" /* Comes from the cross join */
            FROM base2
        LEFT JOIN UNNEST ("RS") WITH ORDINALITY AS t("USER_ID", "TAG", ORDINALITY_NUMBER_XXX) ON TRUE
    )
    SELECT base_elements.UNIQUE_ID_XXX,
        ANY_VALUE(base_elements."UID") AS "UID",
        CASE
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    ROW(
                        base_elements."BASE_FIELD_1_XXX",
                        base_elements."BASE_FIELD_2_XXX",
                        base_aggregation."TOTAL")
                    ORDER BY base_elements.ORDINALITY_NUMBER_XXX
                )
                AS ARRAY(ROW(user_id BIGINT, tag VARCHAR, feature_or_field_2bt9hc57 BIGINT))
            )
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) = 0 THEN CAST(ARRAY[] AS ARRAY(ROW(user_id BIGINT, tag VARCHAR, feature_or_field_2bt9hc57 BIGINT)))
        END AS "EXTEND_TMY4KCY8"
    FROM base_elements
    LEFT JOIN base_aggregation ON base_elements."BASE_FIELD_1_XXX" = base_aggregation."K"
    GROUP BY base_elements.UNIQUE_ID_XXX
),
CTE_BCRG77U9_3 AS (
    SELECT CAST(
        TRANSFORM("EXTEND_TMY4KCY8", x -> ROW(
            x."USER_ID",
            x."TAG",
            x."FEATURE_OR_FIELD_2BT9HC57"
        ))
        as ARRAY(ROW(user_id BIGINT, tag VARCHAR, t BIGINT))) AS "EX",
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
