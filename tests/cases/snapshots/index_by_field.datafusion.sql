/* START_OF_QUERY reference: default */
WITH
CTE_5B6TCY9J_0 AS (
    SELECT (
        SELECT map(array_agg(key), array_agg(val))
        FROM (
            SELECT key,
                MAX(val) AS val
            FROM (
                SELECT get_field(array_element(make_array(NAMED_STRUCT('key.id', 'x', 'v', 1), NAMED_STRUCT('key.id', 'y', 'v', 2), NAMED_STRUCT('key.id', 'y', 'v', 3)), idx), 'key.id') AS key,
                    idx AS val
                FROM unnest(generate_series(1, CAST(array_length(make_array(NAMED_STRUCT('key.id', 'x', 'v', 1), NAMED_STRUCT('key.id', 'y', 'v', 2), NAMED_STRUCT('key.id', 'y', 'v', 3))) AS INT))) AS t(idx)
            )
            WHERE key IS NOT NULL
            GROUP BY key
        )
    ) AS "I"
),
CTE_5B6TCY9J_1 AS (
    SELECT array_element(make_array(NAMED_STRUCT('key.id', 'x', 'v', 1), NAMED_STRUCT('key.id', 'y', 'v', 2), NAMED_STRUCT('key.id', 'y', 'v', 3)), map_extract("I", 'y')[1]) AS "E",
        array_element(make_array(NAMED_STRUCT('key.id', 'x', 'v', 1), NAMED_STRUCT('key.id', 'y', 'v', 2), NAMED_STRUCT('key.id', 'y', 'v', 3)), map_extract("I", 'z')[1]) AS "N"
    FROM CTE_5B6TCY9J_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "E",
    "N"
FROM CTE_5B6TCY9J_1
/* END_OF_QUERY reference: default */
