/* START_OF_QUERY reference: default */
WITH
CTE_36SNST9V_0 AS (
    (
        SELECT field_1 as `X`,
            field_2 as `G`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(3, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(5, 2) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
            )
        )
    )
),
CTE_36SNST9V_1 AS (
    SELECT CAST(`G` AS INT64) AS `G`,
        CAST(`X` AS INT64) AS `X`
    FROM CTE_36SNST9V_0
),
CTE_36SNST9V_2 AS (
    SELECT CAST(STRUCT(`G`) AS STRUCT<related_base_tmy4kcy8 INT64>) AS `RELATED_ROW_TMY4KCY8`,
        `X`
    FROM CTE_36SNST9V_1
),
CTE_36SNST9V_3 AS (
    WITH
    base_aggregation AS (
        /* OLVEX START (EXTEND_5WUST7W5) */ /* START_OF_QUERY reference: extend_with_aggregation */
        WITH
        CTE_RGN4TRFG_0 AS (
            (
                SELECT field_1 as `X`,
                    field_2 as `G`
                FROM (
                    SELECT *
                    FROM UNNEST(
                        CAST(ARRAY[CAST(STRUCT(1, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(3, 1) AS STRUCT<field_1 INT64, field_2 INT64>), CAST(STRUCT(5, 2) AS STRUCT<field_1 INT64, field_2 INT64>)] AS ARRAY<STRUCT<field_1 INT64, field_2 INT64>>)
                    )
                )
            )
        ),
        CTE_RGN4TRFG_1 AS (
            SELECT CAST(`G` AS INT64) AS `G`,
                CAST(`X` AS INT64) AS `X`
            FROM CTE_RGN4TRFG_0
        ),
        CTE_RGN4TRFG_2 AS (
            WITH
            AGGREGATION AS (
                SELECT `G`,
                    (
                        CAST(SUM(`X`) AS INT64)
                    ) AS `S`
                FROM CTE_RGN4TRFG_1
                GROUP BY `G`
            )
            SELECT `G`,
                `S`
            FROM AGGREGATION
        )
        /*
    reference = extend_with_aggregation [final layer=3]
    CteTypeEnum.FINAL
    */
        SELECT `G`,
            `S`
        FROM CTE_RGN4TRFG_2
        /* END_OF_QUERY reference: extend_with_aggregation */ /* OLVEX END (EXTEND_5WUST7W5) */
        )
    SELECT previous_layer.`X`,
        CAST(STRUCT(
            previous_layer.RELATED_ROW_TMY4KCY8.`related_base_TMY4KCY8`,
            base_aggregation.`S`) AS STRUCT<related_base_tmy4kcy8 INT64, feature_or_field_24g1qg38 INT64>) AS `EXTEND_5WUST7W5`
    FROM CTE_36SNST9V_2 as previous_layer
    LEFT JOIN base_aggregation ON previous_layer.RELATED_ROW_TMY4KCY8.`RELATED_BASE_TMY4KCY8` = base_aggregation.`G`
),
CTE_36SNST9V_4 AS (
    SELECT CAST(
        CAST(
            STRUCT(
                `EXTEND_5WUST7W5`.`related_base_TMY4KCY8`,
                `EXTEND_5WUST7W5`.`FEATURE_OR_FIELD_24G1QG38`
            )
            as STRUCT<related_base_tmy4kcy8 INT64, related_add_tmy4kcy8 INT64>).`related_add_TMY4KCY8`
        as INT64) AS `RS`,
        `X`
    FROM CTE_36SNST9V_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `X`,
    `RS`
FROM CTE_36SNST9V_4
ORDER BY `X`
/* END_OF_QUERY reference: default */
