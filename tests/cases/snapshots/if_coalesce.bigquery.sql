/* START_OF_QUERY reference: default */
WITH
CTE_23XMS7H8_0 AS (
    SELECT IF(
        (1 < 2)
        IS NULL, NULL, IF(
            (1 < 2), 10, 20)) AS `I`,
        COALESCE(CAST(NULL AS INT64), 5) AS `K`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `I`,
    `K`
FROM CTE_23XMS7H8_0
/* END_OF_QUERY reference: default */
