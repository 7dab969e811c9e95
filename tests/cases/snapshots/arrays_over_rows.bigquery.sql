/* START_OF_QUERY reference: default */
WITH
CTE_2VBGFME4_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `A`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1,
                    CAST(ARRAY[3, 1, 2, 3] AS ARRAY<INT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<INT64>>), CAST(STRUCT(2, CAST(
                    ARRAY[]
                    AS ARRAY<INT64>)) AS STRUCT<field_1 INT64, field_2 ARRAY<INT64>>), CAST(STRUCT(3, CAST(NULL AS ARRAY<INT64>)) AS STRUCT<field_1 INT64, field_2 ARRAY<INT64>>), CAST(STRUCT(4,
                        CAST(ARRAY[CAST(NULL AS INT64), 2, CAST(NULL AS INT64)] AS ARRAY<INT64>)
                    ) AS STRUCT<field_1 INT64, field_2 ARRAY<INT64>>), CAST(STRUCT(5,
                        CAST(ARRAY[7] AS ARRAY<INT64>)
                    ) AS STRUCT<field_1 INT64, field_2 ARRAY<INT64>>)] AS ARRAY<STRUCT<field_1 INT64, field_2 ARRAY<INT64>>>)
            )
        )
    )
),
CTE_2VBGFME4_1 AS (
    SELECT CAST(`A` AS ARRAY<INT64>) AS `A`,
        CAST(`K` AS INT64) AS `K`
    FROM CTE_2VBGFME4_0
),
CTE_2VBGFME4_2 AS (
    SELECT ARRAY_LENGTH(ARRAY(
        SELECT DISTINCT __vl_x
        FROM UNNEST(`A`) AS __vl_x
        WHERE __vl_x IS NOT NULL
        ORDER BY __vl_x
    )) AS `DISTINCT_N`,
        `A`[SAFE_OFFSET(CASE
            WHEN 1 < 0 THEN ARRAY_LENGTH(`A`) + 1
            ELSE 1 - 1
        END)] AS `FIRST`,
        IF(`A` IS NULL OR 2 IS NULL, NULL, coalesce(2 IN UNNEST(`A`), false)) AS `HAS_2`,
        CAST(`K` + 0 AS INT64) AS `ID`,
        `A`[SAFE_OFFSET(CASE
            WHEN -1 < 0 THEN ARRAY_LENGTH(`A`) + -1
            ELSE -1 - 1
        END)] AS `LAST`,
        ARRAY_LENGTH(`A`) AS `N`,
        (
            SELECT SUM(__vl_x)
            FROM UNNEST(`A`) AS __vl_x
        ) AS `TOTAL`
    FROM CTE_2VBGFME4_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `N`,
    `DISTINCT_N`,
    `FIRST`,
    `LAST`,
    `HAS_2`,
    `TOTAL`
FROM CTE_2VBGFME4_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
