/* START_OF_QUERY reference: default */
WITH
CTE_36SNST9V_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 1) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(3, 1) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(5, 2) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
        ) AS t1("X", "G")
    )
),
CTE_36SNST9V_1 AS (
    SELECT CAST("G" AS BIGINT) AS "G",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_36SNST9V_0
),
CTE_36SNST9V_2 AS (
    SELECT CAST(ROW("G") AS ROW(related_base_tmy4kcy8 BIGINT)) AS "RELATED_ROW_TMY4KCY8",
        "X"
    FROM CTE_36SNST9V_1
),
CTE_36SNST9V_3 AS (
    WITH
    base_aggregation AS (
        /* OLVEX START (EXTEND_5WUST7W5) */ /* START_OF_QUERY reference: extend_with_aggregation */
        WITH
        CTE_RGN4TRFG_0 AS (
            (
                SELECT t1.*
                FROM UNNEST(
                    CAST(ARRAY[CAST(ROW(1, 1) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(3, 1) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(5, 2) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
                ) AS t1("X", "G")
            )
        ),
        CTE_RGN4TRFG_1 AS (
            SELECT CAST("G" AS BIGINT) AS "G",
                CAST("X" AS BIGINT) AS "X"
            FROM CTE_RGN4TRFG_0
        ),
        CTE_RGN4TRFG_2 AS (
            WITH
            AGGREGATION AS (
                SELECT "G",
                    (
                        CAST(SUM("X") AS BIGINT)
                    ) AS "S"
                FROM CTE_RGN4TRFG_1
                GROUP BY "G"
            )
            SELECT "G",
                "S"
            FROM AGGREGATION
        )
        /*
    reference = extend_with_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT "G",
            "S"
        FROM CTE_RGN4TRFG_2
        /* END_OF_QUERY reference: extend_with_aggregation */ /* OLVEX END (EXTEND_5WUST7W5) */
        )
    SELECT previous_layer."X",
        CAST(ROW(
            previous_layer.RELATED_ROW_TMY4KCY8."related_base_TMY4KCY8",
            base_aggregation."S") AS ROW(related_base_tmy4kcy8 BIGINT, feature_or_field_24g1qg38 BIGINT)) AS "EXTEND_5WUST7W5"
    FROM CTE_36SNST9V_2 as previous_layer
    LEFT JOIN base_aggregation ON previous_layer.RELATED_ROW_TMY4KCY8."RELATED_BASE_TMY4KCY8" = base_aggregation."G"
),
CTE_36SNST9V_4 AS (
    SELECT CAST(
        CAST(
            ROW(
                "EXTEND_5WUST7W5"."related_base_TMY4KCY8",
                "EXTEND_5WUST7W5"."FEATURE_OR_FIELD_24G1QG38"
            )
            as ROW(related_base_tmy4kcy8 BIGINT, related_add_tmy4kcy8 BIGINT))."related_add_TMY4KCY8"
        as BIGINT) AS "RS",
        "X"
    FROM CTE_36SNST9V_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "X",
    "RS"
FROM CTE_36SNST9V_4
ORDER BY "X"
/* END_OF_QUERY reference: default */
