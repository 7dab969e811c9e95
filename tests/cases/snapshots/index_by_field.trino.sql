/* START_OF_QUERY reference: default */
WITH
CTE_5B6TCY9J_0 AS (
    SELECT (
        SELECT MAP(ARRAY_AGG(key), ARRAY_AGG(val))
        FROM (
            SELECT key,
                MAX(idx) AS val
            FROM (
                SELECT ELEMENT_AT(
                    CAST(ARRAY[CAST(ROW('x', 1) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 2) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 3) AS ROW("key.id" VARCHAR, v BIGINT))] AS ARRAY(ROW("key.id" VARCHAR, v BIGINT))), idx)."KEY.ID" AS key,
                    idx
                FROM UNNEST(SEQUENCE(1, CARDINALITY(
                    CAST(ARRAY[CAST(ROW('x', 1) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 2) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 3) AS ROW("key.id" VARCHAR, v BIGINT))] AS ARRAY(ROW("key.id" VARCHAR, v BIGINT)))
                ))) AS t(idx)
            )
            GROUP BY key
        )
    ) AS "I"
),
CTE_5B6TCY9J_1 AS (
    SELECT TRY(element_at(
        CAST(ARRAY[CAST(ROW('x', 1) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 2) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 3) AS ROW("key.id" VARCHAR, v BIGINT))] AS ARRAY(ROW("key.id" VARCHAR, v BIGINT))), "I"['y'])) AS "E",
        TRY(element_at(
            CAST(ARRAY[CAST(ROW('x', 1) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 2) AS ROW("key.id" VARCHAR, v BIGINT)), CAST(ROW('y', 3) AS ROW("key.id" VARCHAR, v BIGINT))] AS ARRAY(ROW("key.id" VARCHAR, v BIGINT))), "I"['z'])) AS "N"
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
