/* START_OF_QUERY reference: default */
WITH
CTE_2ZDE7FJK_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `ITEMS`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1,
                    CAST(ARRAY[CAST(STRUCT('b', 2) AS STRUCT<sku STRING, qty INT64>), CAST(STRUCT('a', 3) AS STRUCT<sku STRING, qty INT64>), CAST(STRUCT('b', 1) AS STRUCT<sku STRING, qty INT64>)] AS ARRAY<STRUCT<sku STRING, qty INT64>>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<sku STRING, qty INT64>>>), CAST(STRUCT(2, CAST(
                    ARRAY[]
                    AS ARRAY<STRUCT<sku STRING, qty INT64>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<sku STRING, qty INT64>>>), CAST(STRUCT(3, CAST(NULL AS ARRAY<STRUCT<sku STRING, qty INT64>>)) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<sku STRING, qty INT64>>>), CAST(STRUCT(4,
                        CAST(ARRAY[CAST(STRUCT(CAST(NULL AS STRING), 1) AS STRUCT<sku STRING, qty INT64>), CAST(STRUCT('c', CAST(NULL AS INT64)) AS STRUCT<sku STRING, qty INT64>)] AS ARRAY<STRUCT<sku STRING, qty INT64>>)
                    ) AS STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<sku STRING, qty INT64>>>)] AS ARRAY<STRUCT<field_1 INT64, field_2 ARRAY<STRUCT<sku STRING, qty INT64>>>>)
            )
        )
    )
),
CTE_2ZDE7FJK_1 AS (
    SELECT CAST(`ITEMS` AS ARRAY<STRUCT<sku STRING, qty INT64>>) AS `ITEMS`,
        CAST(`K` AS INT64) AS `K`
    FROM CTE_2ZDE7FJK_0
),
CTE_2ZDE7FJK_2 AS (
    SELECT CAST(
        `ITEMS`[SAFE_OFFSET(CASE
            WHEN 1 < 0 THEN ARRAY_LENGTH(`ITEMS`) + 1
            ELSE 1 - 1
        END)].`SKU`
        as STRING) AS `FIRST_SKU`,
        IF(
            CAST(
                ARRAY(
                    SELECT x.`SKU`
                    FROM UNNEST(`ITEMS`) x
                )
                as ARRAY<STRING>) IS NULL OR 'b' IS NULL, NULL, coalesce('b' IN UNNEST(
                    CAST(
                        ARRAY(
                            SELECT x.`SKU`
                            FROM UNNEST(`ITEMS`) x
                        )
                        as ARRAY<STRING>)), false)) AS `HAS_B`,
        CAST(`K` + 0 AS INT64) AS `ID`,
        CAST(
            `ITEMS`[SAFE_OFFSET(CASE
                WHEN -1 < 0 THEN ARRAY_LENGTH(`ITEMS`) + -1
                ELSE -1 - 1
            END)].`SKU`
            as STRING) AS `LAST_SKU`,
        ARRAY_LENGTH(`ITEMS`) AS `N_ITEMS`,
        (
            SELECT SUM(__vl_x)
            FROM UNNEST(
                CAST(
                    ARRAY(
                        SELECT x.`QTY`
                        FROM UNNEST(`ITEMS`) x
                    )
                    as ARRAY<INT64>)) AS __vl_x
        ) AS `QTY`,
        ARRAY(
            SELECT DISTINCT __vl_x
            FROM UNNEST(
                CAST(
                    ARRAY(
                        SELECT x.`SKU`
                        FROM UNNEST(`ITEMS`) x
                    )
                    as ARRAY<STRING>)) AS __vl_x
            WHERE __vl_x IS NOT NULL
            ORDER BY __vl_x
        ) AS `SKUS`
    FROM CTE_2ZDE7FJK_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `N_ITEMS`,
    `SKUS`,
    `QTY`,
    `FIRST_SKU`,
    `LAST_SKU`,
    `HAS_B`
FROM CTE_2ZDE7FJK_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
