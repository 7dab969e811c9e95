/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT make_array(make_array()) AS "R",
        NAMED_STRUCT('x', CAST(NULL AS VARCHAR) /* NULL::UNSPECIFIED is by convention VARCHAR */, 'y', 1) AS "S",
        NAMED_STRUCT('e', make_array()) AS "T",
        make_array(NAMED_STRUCT('e', make_array())) AS "U"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "S",
    "T",
    "U"
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
