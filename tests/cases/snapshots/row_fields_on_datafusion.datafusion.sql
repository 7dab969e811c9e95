/* START_OF_QUERY reference: default */
WITH
CTE_2KJMAB3J_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2)) AS t1("ID")
    )
),
CTE_2KJMAB3J_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID"
    FROM CTE_2KJMAB3J_0
),
CTE_2KJMAB3J_2 AS (
    SELECT CASE ("ID" = 1)
        WHEN TRUE THEN NAMED_STRUCT('a', 1, 'b', 'z')
    END AS "R",
        "ID"
    FROM CTE_2KJMAB3J_1
),
CTE_2KJMAB3J_3 AS (
    SELECT get_field("R", 'b') AS "X",
        named_struct('a', get_field("R", 'a'), 'c', get_field("R", 'b')) AS "Y",
        "ID"
    FROM CTE_2KJMAB3J_2
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "X",
    "Y"
FROM CTE_2KJMAB3J_3
ORDER BY "ID"
/* END_OF_QUERY reference: default */
