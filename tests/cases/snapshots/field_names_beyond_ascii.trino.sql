/* START_OF_QUERY reference: default */
WITH
CTE_NMNXSAWB_0 AS (
    SELECT CAST(ROW(1, 'x', 3) AS ROW("é中" BIGINT, "ünï" VARCHAR, plain BIGINT)) AS "R"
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
