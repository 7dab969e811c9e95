/* START_OF_QUERY reference: default */
WITH
CTE_N5GWFZHG_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[FLOAT '1.5', FLOAT '-0.25'] AS FLOAT[])
        ) AS "X"
    )
),
CTE_N5GWFZHG_1 AS (
    SELECT CAST("X" AS FLOAT) AS "X"
    FROM CTE_N5GWFZHG_0
),
CTE_N5GWFZHG_2 AS (
    SELECT CAST(ARRAY["X"] AS FLOAT[]) AS "A",
        STRUCT_PACK("f" := "X") AS "R",
        CAST("X" * FLOAT '2' AS FLOAT) AS "Y"
    FROM CTE_N5GWFZHG_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "Y",
    "R",
    "A"
FROM CTE_N5GWFZHG_2
/* END_OF_QUERY reference: default */
