/* START_OF_QUERY reference: default */
WITH
CTE_2R9WUGC1_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(10, 3, 1) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)), CAST(ROW(4, 5, 1) AS ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT, field_3 BIGINT)))
        ) AS t1("PRICE", "QTY", "RATE")
    )
),
CTE_2R9WUGC1_1 AS (
    SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
        CAST("QTY" AS BIGINT) AS "QTY",
        CAST("RATE" AS BIGINT) AS "RATE"
    FROM CTE_2R9WUGC1_0
),
CTE_2R9WUGC1_2 AS (
    SELECT CAST(CAST("PRICE" * "QTY" AS BIGINT) + "RATE" AS BIGINT) AS "PS"
    FROM CTE_2R9WUGC1_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "PS"
FROM CTE_2R9WUGC1_2
ORDER BY "PS" DESC
/* END_OF_QUERY reference: default */
