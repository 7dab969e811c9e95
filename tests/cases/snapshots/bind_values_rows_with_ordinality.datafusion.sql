/* START_OF_QUERY reference: default */
WITH
CTE_HFZGADNE_0 AS (
    (
        SELECT t1.*
        FROM (
            SELECT UNNEST(UNNEST(make_array(NAMED_STRUCT('a', 5, 'b', 'x'), NAMED_STRUCT('a', 7, 'b', 'y'), NAMED_STRUCT('a', 9, 'b', 'z')))),
                UNNEST(generate_series(1, CAST(array_length(make_array(NAMED_STRUCT('a', 5, 'b', 'x'), NAMED_STRUCT('a', 7, 'b', 'y'), NAMED_STRUCT('a', 9, 'b', 'z'))) AS BIGINT)))
        ) AS t1("A", "B", "N")
    )
),
CTE_HFZGADNE_1 AS (
    SELECT CAST("A" AS BIGINT) AS "A",
        CAST("B" AS VARCHAR) AS "B",
        CAST("N" AS BIGINT) AS "N"
    FROM CTE_HFZGADNE_0
),
CTE_HFZGADNE_2 AS (
    SELECT CAST("A" * "N" AS BIGINT) AS "AN",
        "B",
        "N"
    FROM CTE_HFZGADNE_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "N",
    "AN",
    "B"
FROM CTE_HFZGADNE_2
ORDER BY "N"
/* END_OF_QUERY reference: default */
