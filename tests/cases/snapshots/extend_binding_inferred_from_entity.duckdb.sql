/* START_OF_QUERY reference: default */
WITH
CTE_G2B2MUTT_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[
                CAST(ARRAY[STRUCT_PACK("uid" := 4), STRUCT_PACK("uid" := 7)] AS ROW("uid" BIGINT)[])
            ] AS ROW("uid" BIGINT)[][])
        ) AS "RS"
    )
),
CTE_G2B2MUTT_1 AS (
    SELECT CAST("RS" AS ROW("uid" BIGINT)[]) AS "RS"
    FROM CTE_G2B2MUTT_0
),
CTE_G2B2MUTT_2 AS (
    WITH
    base_other_key AS (
        /* START_OF_QUERY reference: extend_without_aggregation */
        WITH
        CTE_2ECJZ1ZN_0 AS (
            (
                SELECT t2."UNIQUE_ID_XXX",
                    t2."ORDINALITY_NUMBER_XXX",
                    t2."U"
                FROM (
                    WITH
                    base2 AS (
                        SELECT ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,
                            "RS"
                        FROM CTE_G2B2MUTT_1
                    )
                    SELECT UNIQUE_ID_XXX,
                        CASE
                            WHEN "RS" IS NOT NULL THEN COALESCE(ordinality_num, 0)
                        END AS ORDINALITY_NUMBER_XXX,
                        "RS"[ordinality_num]."UID" AS "U"
                    FROM base2
                    LEFT JOIN UNNEST(generate_series(1, array_length("RS"))) AS t(ordinality_num) ON TRUE
                ) AS t2
            )
        ),
        CTE_2ECJZ1ZN_1 AS (
            SELECT CAST("ORDINALITY_NUMBER_XXX" AS BIGINT) AS "ORDINALITY_NUMBER_XXX",
                CAST("U" AS BIGINT) AS "U",
                CAST("UNIQUE_ID_XXX" AS BIGINT) AS "UNIQUE_ID_XXX"
            FROM CTE_2ECJZ1ZN_0
        ),
        CTE_2ECJZ1ZN_2 AS (
            SELECT CAST(ARRAY["U"] AS BIGINT[]) AS "D",
                "ORDINALITY_NUMBER_XXX",
                "U",
                "UNIQUE_ID_XXX"
            FROM CTE_2ECJZ1ZN_1
        )
        /*
    reference = extend_without_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT "UNIQUE_ID_XXX",
            "ORDINALITY_NUMBER_XXX",
            "U",
            "D"
        FROM CTE_2ECJZ1ZN_2
        /* END_OF_QUERY reference: extend_without_aggregation */
        )
    SELECT UNIQUE_ID_XXX,
        CASE
            WHEN MAX(ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    ROW(
                        "U",
                        "D")
                    ORDER BY ORDINALITY_NUMBER_XXX
                )
                AS ROW("uid" BIGINT, "feature_or_field_gttur2nj" BIGINT[])[]
            )
            WHEN MAX(ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ROW("uid" BIGINT, "feature_or_field_gttur2nj" BIGINT[])[])
        END AS "EXTEND_TMY4KCY8"
    FROM base_other_key
    GROUP BY UNIQUE_ID_XXX
),
CTE_G2B2MUTT_3 AS (
    SELECT CAST(
        LIST_TRANSFORM("EXTEND_TMY4KCY8", x -> ROW(
            x."UID",
            x."FEATURE_OR_FIELD_GTTUR2NJ"
        ))
        as ROW("uid" BIGINT, "dd" BIGINT[])[]) AS "EX"
    FROM CTE_G2B2MUTT_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "EX"
FROM CTE_G2B2MUTT_3
/* END_OF_QUERY reference: default */
