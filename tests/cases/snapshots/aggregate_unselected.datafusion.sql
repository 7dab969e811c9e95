/* START_OF_QUERY reference: default */
WITH
CTE_2YTJQ1SP_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(UNNEST(make_array(NAMED_STRUCT('field_1', 1, 'field_2', 'a'), NAMED_STRUCT('field_1', 2, 'field_2', 'b'), NAMED_STRUCT('field_1', 3, 'field_2', 'a')))) AS t1("X", "K")
    )
),
CTE_2YTJQ1SP_1 AS (
    SELECT CAST("K" AS VARCHAR) AS "K",
        CAST("X" AS BIGINT) AS "X"
    FROM CTE_2YTJQ1SP_0
),
CTE_2YTJQ1SP_2 AS (
    SELECT CAST("X" * 10 AS BIGINT) AS "OTHER",
        "K"
    FROM CTE_2YTJQ1SP_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "K",
    "OTHER"
FROM CTE_2YTJQ1SP_2
ORDER BY "OTHER"
/* END_OF_QUERY reference: default */
