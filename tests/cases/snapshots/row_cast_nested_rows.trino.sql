/* START_OF_QUERY reference: default */
WITH
CTE_FGGET7VE_0 AS (
    SELECT CAST(CAST(ROW(CAST(ROW(1, 2) AS ROW(a BIGINT, b BIGINT))) AS ROW(r ROW(a BIGINT, b BIGINT))) AS ROW(r ROW(b BIGINT, a BIGINT))) AS "P",
        CAST(CAST(ROW(CAST(ROW(1, 2) AS ROW(x BIGINT, q BIGINT)), 'k') AS ROW(y ROW(x BIGINT, q BIGINT), s VARCHAR)) AS ROW(z ROW(w DOUBLE, q BIGINT), s VARCHAR)) AS "Q",
        CAST(CAST(ROW(CAST(NULL AS ROW(x BIGINT))) AS ROW(y ROW(x BIGINT))) AS ROW(z ROW(w BIGINT))) AS "U",
        CAST(CAST(ROW(
            CAST(ARRAY[CAST(ROW(1) AS ROW(a BIGINT))] AS ARRAY(ROW(a BIGINT)))
        ) AS ROW(l ARRAY(ROW(a BIGINT)))) AS ROW(m ARRAY(ROW(a DOUBLE)))) AS "V"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "P",
    "Q",
    "U",
    "V"
FROM CTE_FGGET7VE_0
/* END_OF_QUERY reference: default */
