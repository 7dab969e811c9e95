/* START_OF_QUERY reference: default */
WITH
CTE_5B6TCY9J_0 AS (
    SELECT CAST(ARRAY[CAST(ROW('x', 1) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 2) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 3) AS ROW("key.id" VARCHAR, v BIGINT))] AS ARRAY(ROW("key.id" VARCHAR, v BIGINT))) AS "L"
),
CTE_5B6TCY9J_1 AS (
    SELECT (
        SELECT MAP(ARRAY_AGG(key), ARRAY_AGG(val))
        FROM (
            SELECT key,
                MAX(idx) AS val
            FROM (
                SELECT ELEMENT_AT("L", idx)."KEY.ID" AS key,
                    idx
                FROM UNNEST(SEQUENCE(1, CARDINALITY("L"))) AS t(idx)
            )
            GROUP BY key
        )
    ) AS "I",
        "L"
    FROM CTE_5B6TCY9J_0
),
CTE_5B6TCY9J_2 AS (
    SELECT TRY(element_at("L", "I"['y'])) AS "E",
        TRY(element_at("L", "I"['z'])) AS "N"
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
