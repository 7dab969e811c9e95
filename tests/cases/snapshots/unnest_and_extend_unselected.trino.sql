/* START_OF_QUERY reference: default */
WITH
CTE_DKM237UM_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(3, 0) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(1, 1) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(2, 2) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
        ) AS t1("UID", "O")
    )
),
CTE_DKM237UM_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_DKM237UM_0
),
CTE_DKM237UM_2 AS (
    SELECT CAST("UID" + 0 AS BIGINT) AS "ID",
        CAST("UID" * 2 AS BIGINT) AS "TWICE"
    FROM CTE_DKM237UM_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "TWICE",
    "ID"
FROM CTE_DKM237UM_2
ORDER BY "TWICE"
/* END_OF_QUERY reference: default */
