/* START_OF_QUERY reference: default */
WITH
CTE_224V1RDS_0 AS (
    SELECT CAST(CAST(ROW(CAST(ROW(1) AS ROW(x BIGINT))) AS ROW(y ROW(x BIGINT))) AS ROW(z ROW(x DOUBLE))) AS "N",
        CAST(CAST(ROW(1, 'x') AS ROW(a BIGINT, b VARCHAR)) AS ROW(b VARCHAR, a VARCHAR)) AS "S",
        TRY_CAST(CAST(ROW('7', '8') AS ROW(p VARCHAR, q VARCHAR)) AS ROW(q BIGINT, r BIGINT)) AS "T"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "S",
    "T",
    "N"
FROM CTE_224V1RDS_0
/* END_OF_QUERY reference: default */
