/* START_OF_QUERY reference: default */
WITH
CTE_2BEDTAWS_0 AS (
    SELECT CAST(
        CAST(ARRAY[CAST(ROW(1, 'p', 2) AS ROW("user.id" BIGINT, b VARCHAR, "order" BIGINT))] AS ARRAY(ROW("user.id" BIGINT, b VARCHAR, "order" BIGINT)))
        AS ARRAY(ROW(x DOUBLE, y VARCHAR, z BIGINT))) AS "L",
        CAST(CAST(ROW(1, 'p') AS ROW(a BIGINT, "c'd" VARCHAR)) AS ROW(x DOUBLE, y VARCHAR)) AS "R"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "L",
    "R"
FROM CTE_2BEDTAWS_0
/* END_OF_QUERY reference: default */
