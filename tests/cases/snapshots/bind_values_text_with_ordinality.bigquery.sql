/* START_OF_QUERY reference: default */
WITH
CTE_CAQ7FMXT_0 AS (
    (
        SELECT `ITEM`,
            ORDINALITY_OFFSET_XXX + 1 AS `POS`
        FROM UNNEST(
            CAST(ARRAY['first', CAST(NULL AS STRING), 'third'] AS ARRAY<STRING>)
        ) AS `ITEM` WITH
        OFFSET AS ORDINALITY_OFFSET_XXX
    )
),
CTE_CAQ7FMXT_1 AS (
    SELECT CAST(`ITEM` AS STRING) AS `ITEM`,
        CAST(`POS` AS INT64) AS `POS`
    FROM CTE_CAQ7FMXT_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT `POS`,
    `ITEM`
FROM CTE_CAQ7FMXT_1
ORDER BY `POS`
/* END_OF_QUERY reference: default */
