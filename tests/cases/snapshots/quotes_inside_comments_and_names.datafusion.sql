/* START_OF_QUERY reference: default */
WITH
CTE_K55WF2W5_0 AS (
    SELECT 1 AS "A",
        NAMED_STRUCT('e''f', 2) AS "R",
        'abc' AS "S",
        'a`b' AS "T",
        'c`d' AS "U",
        'Ghi' AS "V",
        '--' AS "W"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "S",
    "T",
    "U",
    "R",
    "V",
    "W"
FROM CTE_K55WF2W5_0
/* END_OF_QUERY reference: default */
