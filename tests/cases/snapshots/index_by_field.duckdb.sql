/* START_OF_QUERY reference: default */
WITH
CTE_5B6TCY9J_0 AS (
    SELECT CAST(ARRAY[STRUCT_PACK("key.id" := 'x', "v" := 1), STRUCT_PACK("key.id" := 'y', "v" := 2), STRUCT_PACK("key.id" := 'y', "v" := 3)] AS ROW("key.id" VARCHAR, "v" BIGINT)[]) AS "L"
),
CTE_5B6TCY9J_1 AS (
    SELECT (
        SELECT map(array_agg(key), array_agg(val))
        FROM (
            SELECT key,
                MAX(idx) AS val
            FROM (
                SELECT (list_element("L", idx))."KEY.ID" AS key,
                    idx
                FROM generate_series(1, len("L")) AS g(idx)
            )
            WHERE key IS NOT NULL
            GROUP BY key
        )
    ) AS "I",
        "L"
    FROM CTE_5B6TCY9J_0
),
CTE_5B6TCY9J_2 AS (
    SELECT list_element("L", "I"['y']) AS "E",
        list_element("L", "I"['z']) AS "N"
    FROM CTE_5B6TCY9J_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "E",
    "N"
FROM CTE_5B6TCY9J_2
/* END_OF_QUERY reference: default */
