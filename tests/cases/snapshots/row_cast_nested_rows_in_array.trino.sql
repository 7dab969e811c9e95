/* START_OF_QUERY reference: default */
WITH
CTE_2Z6PYH7Z_0 AS (
    SELECT CAST(
        CAST(ARRAY[CAST(ROW(CAST(ROW(3, 4) AS ROW(a BIGINT, b BIGINT))) AS ROW(r ROW(a BIGINT, b BIGINT))), CAST(ROW(CAST(NULL AS ROW(a BIGINT, b BIGINT))) AS ROW(r ROW(a BIGINT, b BIGINT)))] AS ARRAY(ROW(r ROW(a BIGINT, b BIGINT))))
        AS ARRAY(ROW(r ROW(b BIGINT, a BIGINT)))) AS "W"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "W"
FROM CTE_2Z6PYH7Z_0
/* END_OF_QUERY reference: default */
