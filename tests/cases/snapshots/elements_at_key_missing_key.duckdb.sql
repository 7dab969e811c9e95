/* START_OF_QUERY reference: default */
WITH
CTE_PXMPZH53_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("k" := 1, "v" := 'a'), STRUCT_PACK("k" := 2, "v" := 'b'), STRUCT_PACK("k" := 1, "v" := 'c')] AS ROW("k" BIGINT, "v" VARCHAR)[]) AS "ITEMS"
),
CTE_PXMPZH53_1 AS (
    SELECT (
        SELECT map(array_agg(key ORDER BY key), array_agg(val ORDER BY key))
        FROM (
            SELECT key,
                array_agg(idx ORDER BY idx) AS val
            FROM (
                SELECT (list_element("ITEMS", idx)."K") AS key,
                    idx
                FROM generate_series(1, len("ITEMS")) AS g(idx)
            )
            WHERE key IS NOT NULL
            GROUP BY key
        )
    ) AS "IX",
        "ITEMS"
    FROM CTE_PXMPZH53_0
),
CTE_PXMPZH53_2 AS (
    SELECT CASE
        WHEN "IX" IS NULL THEN NULL
        ELSE COALESCE(list_transform(
            "IX"[1],
            x -> list_element("ITEMS", x)
        ), [])
    END AS "HIT",
        CASE
            WHEN "IX" IS NULL THEN NULL
            ELSE COALESCE(list_transform(
                "IX"[9],
                x -> list_element("ITEMS", x)
            ), [])
        END AS "MISS"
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
