/* START_OF_QUERY reference: default */
WITH
CTE_2KJMAB3J_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2] AS BIGINT[])
        ) AS "ID"
    )
),
CTE_2KJMAB3J_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID"
    FROM CTE_2KJMAB3J_0
),
CTE_2KJMAB3J_2 AS (
    SELECT IF(
        ("ID" = 1)
        IS NULL, NULL, IF(
            ("ID" = 1), STRUCT_PACK("a" := 1, "b" := 'z'), NULL)) AS "R",
        "ID"
    FROM CTE_2KJMAB3J_1
),
CTE_2KJMAB3J_3 AS (
    SELECT CAST(
        "R"."B"
        as VARCHAR) AS "X",
        CAST(
            ROW(
                "R"."A",
                "R"."B"
            )
            as ROW("a" BIGINT, "c" VARCHAR)) AS "Y",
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
