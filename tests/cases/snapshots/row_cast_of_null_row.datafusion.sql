/* START_OF_QUERY reference: default */
WITH
CTE_BVJYR6A6_0 AS (
    SELECT CAST(CASE
        WHEN CAST(NULL AS STRUCT<a BIGINT>) IS NULL THEN NULL
        ELSE named_struct('b', get_field(CAST(NULL AS STRUCT<a BIGINT>), 'a'))
    END AS STRUCT<b BIGINT>) AS "C",
        CAST(CASE
            WHEN NAMED_STRUCT('a', 2) IS NULL THEN NULL
            ELSE named_struct('b', get_field(NAMED_STRUCT('a', 2), 'a'))
        END AS STRUCT<b BIGINT>) AS "D",
        CAST(CAST(NULL AS ARRAY<STRUCT<a BIGINT>>) AS ARRAY<STRUCT<a DOUBLE>>) AS "E",
        CAST(make_array(NAMED_STRUCT('a', 1), CAST(NULL AS STRUCT<a BIGINT>)) AS ARRAY<STRUCT<a DOUBLE>>) AS "F"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "C",
    "D",
    "E",
    "F"
FROM CTE_BVJYR6A6_0
/* END_OF_QUERY reference: default */
