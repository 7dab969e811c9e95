/* START_OF_QUERY reference: default */
WITH
CTE_224V1RDS_0 AS (
    SELECT CAST(CASE
        WHEN NAMED_STRUCT('y', NAMED_STRUCT('x', 1)) IS NULL THEN NULL
        ELSE named_struct('z', get_field(NAMED_STRUCT('y', NAMED_STRUCT('x', 1)), 'y'))
    END AS STRUCT<z STRUCT<x DOUBLE>>) AS "N",
        CAST(CASE
            WHEN NAMED_STRUCT('a', 1, 'b', 'x') IS NULL THEN NULL
            ELSE named_struct('b', get_field(NAMED_STRUCT('a', 1, 'b', 'x'), 'a'), 'a', get_field(NAMED_STRUCT('a', 1, 'b', 'x'), 'b'))
        END AS STRUCT<b VARCHAR, a VARCHAR>) AS "S",
        TRY_CAST(CASE
            WHEN NAMED_STRUCT('p', '7', 'q', '8') IS NULL THEN NULL
            ELSE named_struct('q', get_field(NAMED_STRUCT('p', '7', 'q', '8'), 'p'), 'r', get_field(NAMED_STRUCT('p', '7', 'q', '8'), 'q'))
        END AS STRUCT<q BIGINT, r BIGINT>) AS "T"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "S",
    "T",
    "N"
FROM CTE_224V1RDS_0
/* END_OF_QUERY reference: default */
