/* START_OF_QUERY reference: default */
WITH
CTE_FGGET7VE_0 AS (
    SELECT CAST(CASE
        WHEN NAMED_STRUCT('r', NAMED_STRUCT('a', 1, 'b', 2)) IS NULL THEN NULL
        ELSE named_struct('r', CASE
            WHEN get_field(NAMED_STRUCT('r', NAMED_STRUCT('a', 1, 'b', 2)), 'r') IS NULL THEN NULL
            ELSE named_struct('b', get_field(get_field(NAMED_STRUCT('r', NAMED_STRUCT('a', 1, 'b', 2)), 'r'), 'a'), 'a', get_field(get_field(NAMED_STRUCT('r', NAMED_STRUCT('a', 1, 'b', 2)), 'r'), 'b'))
        END)
    END AS STRUCT<r STRUCT<b BIGINT, a BIGINT>>) AS "P",
        CAST(CASE
            WHEN NAMED_STRUCT('y', NAMED_STRUCT('x', 1, 'q', 2), 's', 'k') IS NULL THEN NULL
            ELSE named_struct('z', CASE
                WHEN get_field(NAMED_STRUCT('y', NAMED_STRUCT('x', 1, 'q', 2), 's', 'k'), 'y') IS NULL THEN NULL
                ELSE named_struct('w', get_field(get_field(NAMED_STRUCT('y', NAMED_STRUCT('x', 1, 'q', 2), 's', 'k'), 'y'), 'x'), 'q', get_field(get_field(NAMED_STRUCT('y', NAMED_STRUCT('x', 1, 'q', 2), 's', 'k'), 'y'), 'q'))
            END, 's', get_field(NAMED_STRUCT('y', NAMED_STRUCT('x', 1, 'q', 2), 's', 'k'), 's'))
        END AS STRUCT<z STRUCT<w DOUBLE, q BIGINT>, s VARCHAR>) AS "Q",
        CAST(CASE
            WHEN NAMED_STRUCT('y', CAST(NULL AS STRUCT<x BIGINT>)) IS NULL THEN NULL
            ELSE named_struct('z', CASE
                WHEN get_field(NAMED_STRUCT('y', CAST(NULL AS STRUCT<x BIGINT>)), 'y') IS NULL THEN NULL
                ELSE named_struct('w', get_field(get_field(NAMED_STRUCT('y', CAST(NULL AS STRUCT<x BIGINT>)), 'y'), 'x'))
            END)
        END AS STRUCT<z STRUCT<w BIGINT>>) AS "U",
        CAST(CASE
            WHEN NAMED_STRUCT('l', make_array(NAMED_STRUCT('a', 1))) IS NULL THEN NULL
            ELSE named_struct('m', get_field(NAMED_STRUCT('l', make_array(NAMED_STRUCT('a', 1))), 'l'))
        END AS STRUCT<m ARRAY<STRUCT<a DOUBLE>>>) AS "V"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "P",
    "Q",
    "U",
    "V"
FROM CTE_FGGET7VE_0
/* END_OF_QUERY reference: default */
