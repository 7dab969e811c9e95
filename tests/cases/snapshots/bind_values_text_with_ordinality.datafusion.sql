/* START_OF_QUERY reference: default */
WITH
CTE_CAQ7FMXT_0 AS (
    (
        SELECT t1.*
        FROM (
            SELECT UNNEST(make_array('first', CAST(NULL AS VARCHAR), 'third')),
                UNNEST(generate_series(1, CAST(array_length(make_array('first', CAST(NULL AS VARCHAR), 'third')) AS BIGINT)))
        ) AS t1("ITEM", "POS")
    )
),
CTE_CAQ7FMXT_1 AS (
    SELECT CAST("ITEM" AS VARCHAR) AS "ITEM",
        CAST("POS" AS BIGINT) AS "POS"
    FROM CTE_CAQ7FMXT_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "POS",
    "ITEM"
FROM CTE_CAQ7FMXT_1
ORDER BY "POS"
/* END_OF_QUERY reference: default */
