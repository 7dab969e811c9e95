/* START_OF_QUERY reference: default */
WITH
CTE_9ZXT8YA4_0 AS (
    SELECT (2 > 1) AS "A",
        (2 = 3) AS "B",
        (1 != 1) AS "C",
        (
            (2 >= 2)
            AND
            (3 < 1)
        ) AS "D",
        ((NOT
            (1 > 2)
        ) OR FALSE) AS "E"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "E"
FROM CTE_9ZXT8YA4_0
/* END_OF_QUERY reference: default */
