/* START_OF_QUERY reference: default */
WITH
CTE_NMNXSAWB_0 AS (
    SELECT STRUCT_PACK("é中" := 1, "ünï" := 'x', "plain" := 3) AS "R"
),
CTE_NMNXSAWB_1 AS (
    SELECT CAST(
        "R"."é中"
        as BIGINT) AS "A",
        CAST(
            "R"."ünï"
            as VARCHAR) AS "B",
        CAST(
            "R"."ünï"
            as VARCHAR) AS "C",
        CAST(
            "R"."PLAIN"
            as BIGINT) AS "D",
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
