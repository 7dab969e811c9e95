/* START_OF_QUERY reference: default */
WITH
CTE_K1G3HFKW_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4] AS ARRAY<INT64>)
        ) AS `N`
    )
),
CTE_K1G3HFKW_1 AS (
    SELECT CAST(`N` AS INT64) AS `N`
    FROM CTE_K1G3HFKW_0
),
CTE_K1G3HFKW_2 AS (
    SELECT IF(
        (`N` <= 2)
        IS NULL, NULL, IF(
            (`N` <= 2),
            CAST(ARRAY[CAST(STRUCT(`N`, 2) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(CAST(3 * `N` AS INT64), 10) AS STRUCT<qty INT64, price INT64>), CAST(STRUCT(0, 5) AS STRUCT<qty INT64, price INT64>)] AS ARRAY<STRUCT<qty INT64, price INT64>>), IF(
                (`N` = 3)
                IS NULL, NULL, IF(
                    (`N` = 3), CAST(
                        ARRAY[]
                        AS ARRAY<STRUCT<qty INT64, price INT64>>), NULL)))) AS `ITEMS`,
        `N`
    FROM CTE_K1G3HFKW_1
),
CTE_K1G3HFKW_3 AS (
    WITH
    source_transform AS (
        SELECT `N`,
            ITEMS as intermediary_array
        FROM CTE_K1G3HFKW_2
    ),
    transform_queries AS (
        /* START_OF_QUERY reference: transform */
        WITH
        CTE_3A34CTNH_0 AS (
            SELECT *
            FROM source_transform
        ),
        CTE_3A34CTNH_1 AS (
            SELECT `N`,
                ARRAY(
                    SELECT AS STRUCT x.* EXCEPT (element_position)
                    FROM (
                        SELECT CAST(CAST(x.`QTY` * x.`PRICE` AS INT64) AS INT64) AS `AMOUNT`,
                            CAST(x.`QTY` AS INT64) AS `Q`,
                            CAST(
                                (x.`QTY` > 0)
                                AS BOOLEAN) AS `UNNAMED_FEATURE_S9FHD7`,
                            element_position
                        FROM UNNEST(`intermediary_array`) AS x WITH
                        OFFSET AS element_position
                    ) AS x
                    WHERE x.`UNNAMED_FEATURE_S9FHD7`
                    ORDER BY element_position
                ) as `intermediary_array`
            FROM CTE_3A34CTNH_0
        )
        SELECT `N`,
            ARRAY(
                SELECT AS STRUCT CAST(x.`AMOUNT` AS INT64) AS `AMOUNT`,
                    CAST(x.`Q` AS INT64) AS `Q`
                FROM UNNEST(intermediary_array) AS x WITH
                OFFSET AS element_position
                ORDER BY x.`AMOUNT` DESC NULLS LAST,
                    element_position
                LIMIT 2
            ) AS feature_transformed
        FROM CTE_3A34CTNH_1
        /* END_OF_QUERY reference: transform */
        )
    SELECT `N` AS `N`,
        feature_transformed AS T
    FROM transform_queries
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT `N`,
    `T`
FROM CTE_K1G3HFKW_3
ORDER BY `N`
/* END_OF_QUERY reference: default */
