/* START_OF_QUERY reference: default */
WITH
CTE_NMNXSAWB_0 AS (
    SELECT NAMED_STRUCT('é中', 1, 'ünï', 'x', 'plain', 3) AS "R"
),
CTE_NMNXSAWB_1 AS (
    SELECT get_field("R", 'é中') AS "A",
        get_field("R", 'ünï') AS "B",
        get_field("R", 'ünï') AS "C",
        get_field("R", 'plain') AS "D",
        "R" AS "WHOLE"
    FROM CTE_NMNXSAWB_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B",
    "C",
    "D",
    "WHOLE"
FROM CTE_NMNXSAWB_1
/* END_OF_QUERY reference: default */
