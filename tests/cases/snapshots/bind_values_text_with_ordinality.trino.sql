/* START_OF_QUERY reference: default */
WITH
CTE_CAQ7FMXT_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY['first', CAST(NULL AS VARCHAR), 'third'] AS ARRAY(VARCHAR))
        ) WITH ORDINALITY AS t1("ITEM", "POS")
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
