/* START_OF_QUERY reference: default */
WITH
CTE_PXMPZH53_0 AS (
    SELECT CAST(ARRAY[CAST(ROW(1, 'a') AS ROW(k BIGINT, v VARCHAR)), CAST(ROW(2, 'b') AS ROW(k BIGINT, v VARCHAR)), CAST(ROW(1, 'c') AS ROW(k BIGINT, v VARCHAR))] AS ARRAY(ROW(k BIGINT, v VARCHAR))) AS "ITEMS"
),
CTE_PXMPZH53_1 AS (
    SELECT (
        SELECT MAP(ARRAY_AGG(key ORDER BY key), ARRAY_AGG(val ORDER BY key))
        FROM (
            SELECT key,
                array_agg(idx ORDER BY idx) AS val
            FROM (
                SELECT ELEMENT_AT("ITEMS", idx)."K" AS key,
                    idx
                FROM UNNEST(SEQUENCE(1, CARDINALITY("ITEMS"))) AS t(idx)
            )
            GROUP BY key
        )
    ) AS "IX",
        "ITEMS"
    FROM CTE_PXMPZH53_0
),
CTE_PXMPZH53_2 AS (
    SELECT IF("IX" IS NULL, NULL, COALESCE(TRY(TRANSFORM(element_at("IX", 1), x->element_at("ITEMS", x))), ARRAY[])) AS "HIT",
        IF("IX" IS NULL, NULL, COALESCE(TRY(TRANSFORM(element_at("IX", 9), x->element_at("ITEMS", x))), ARRAY[])) AS "MISS"
    FROM CTE_PXMPZH53_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "HIT",
    "MISS"
FROM CTE_PXMPZH53_2
/* END_OF_QUERY reference: default */
