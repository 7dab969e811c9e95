/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('b', 1, 'from', 'p'), NAMED_STRUCT('b', 2, 'from', 'q')))) AS t1("X", "Y")
    )
),
CTE_2R888Z5N_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X",
        CAST("Y" AS VARCHAR) AS "Y"
    FROM CTE_2R888Z5N_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "X",
    "Y"
FROM CTE_2R888Z5N_1
ORDER BY "X"
/* END_OF_QUERY reference: default */
