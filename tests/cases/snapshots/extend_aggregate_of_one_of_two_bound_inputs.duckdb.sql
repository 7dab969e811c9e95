/* START_OF_QUERY reference: default */
WITH
CTE_G2B2MUTT_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[
                CAST(ARRAY[STRUCT_PACK("k" := 5, "tag" := 'a'), STRUCT_PACK("k" := 7, "tag" := 'b')] AS ROW("k" BIGINT, "tag" VARCHAR)[])
            ] AS ROW("k" BIGINT, "tag" VARCHAR)[][])
        ) AS "RS"
    )
),
CTE_G2B2MUTT_1 AS (
    SELECT CAST("RS" AS ROW("k" BIGINT, "tag" VARCHAR)[]) AS "RS"
    FROM CTE_G2B2MUTT_0
),
CTE_G2B2MUTT_2 AS (
    WITH
    base_aggregation AS (
        /* OLVEX START (EXTEND_TMY4KCY8) */ /* START_OF_QUERY reference: extend_with_aggregation */
        WITH
        CTE_SP8U5UXE_0 AS (
            (
                SELECT t['field_1'] as "K",
                    t['field_2'] as "O"
                FROM (
                    SELECT UNNEST(
                        CAST(ARRAY[STRUCT_PACK("field_1" := 5, "field_2" := 1), STRUCT_PACK("field_1" := 5, "field_2" := 2), STRUCT_PACK("field_1" := 7, "field_2" := 1)] AS ROW("field_1" BIGINT, "field_2" BIGINT)[])
                    ) as t
                )
            )
        ),
        CTE_SP8U5UXE_1 AS (
            SELECT CAST("K" AS BIGINT) AS "K",
                CAST("O" AS BIGINT) AS "O"
            FROM CTE_SP8U5UXE_0
        ),
        CTE_SP8U5UXE_2 AS (
            WITH
            AGGREGATION AS (
                SELECT "K",
                    (
                        CAST(SUM("O") AS BIGINT)
                    ) AS "SC"
                FROM CTE_SP8U5UXE_1
                GROUP BY "K"
            )
            SELECT "K",
                "SC"
            FROM AGGREGATION
        )
        /*
    reference = extend_with_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT "K",
            "SC"
        FROM CTE_SP8U5UXE_2
        /* END_OF_QUERY reference: extend_with_aggregation */ /* OLVEX END (EXTEND_TMY4KCY8) */
        ),
    base_elements AS (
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
            "RS"[ordinality_num]."K" AS "BASE_FIELD_1_XXX",
            "RS"[ordinality_num]."TAG" AS "BASE_FIELD_2_XXX"
        FROM base2
        LEFT JOIN UNNEST(generate_series(1, array_length("RS"))) AS t(ordinality_num) ON TRUE
    )
    SELECT base_elements.UNIQUE_ID_XXX,
        CASE
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) > 0 THEN CAST(
                ARRAY_AGG(
                    ROW(
                        base_elements."BASE_FIELD_1_XXX",
                        base_elements."BASE_FIELD_2_XXX",
                        base_aggregation."SC")
                    ORDER BY base_elements.ORDINALITY_NUMBER_XXX
                )
                AS ROW("k" BIGINT, "tag" VARCHAR, "feature_or_field_dqudwhs1" BIGINT)[]
            )
            WHEN MAX(base_elements.ORDINALITY_NUMBER_XXX) = 0 THEN CAST([] AS ROW("k" BIGINT, "tag" VARCHAR, "feature_or_field_dqudwhs1" BIGINT)[])
        END AS "EXTEND_TMY4KCY8"
    FROM base_elements
    LEFT JOIN base_aggregation ON base_elements."BASE_FIELD_1_XXX" = base_aggregation."K"
    GROUP BY base_elements.UNIQUE_ID_XXX
),
CTE_G2B2MUTT_3 AS (
    SELECT CAST(
        LIST_TRANSFORM("EXTEND_TMY4KCY8", x -> ROW(
            x."K",
            x."TAG",
            x."FEATURE_OR_FIELD_DQUDWHS1"
        ))
        as ROW("k" BIGINT, "tag" VARCHAR, "c" BIGINT)[]) AS "EX"
    FROM CTE_G2B2MUTT_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "EX"
FROM CTE_G2B2MUTT_3
/* END_OF_QUERY reference: default */
