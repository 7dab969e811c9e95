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
    SELECT get_field(CASE ("ID" = 1)
        WHEN TRUE THEN NAMED_STRUCT('a', 1, 'b', 'z')
    END, 'b') AS "X",
        named_struct('a', get_field(CASE ("ID" = 1)
            WHEN TRUE THEN NAMED_STRUCT('a', 1, 'b', 'z')
        END, 'a'), 'c', get_field(CASE ("ID" = 1)
            WHEN TRUE THEN NAMED_STRUCT('a', 1, 'b', 'z')
        END, 'b')) AS "Y",
        "ID"
    FROM CTE_2KJMAB3J_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "X",
    "Y"
FROM CTE_2KJMAB3J_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
