/* START_OF_QUERY reference: default */
WITH
CTE_N5GWFZHG_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[REAL '1.5', REAL '-0.25'] AS ARRAY(REAL))
        ) AS t1("X")
    )
),
CTE_N5GWFZHG_1 AS (
    SELECT CAST("X" AS REAL) AS "X"
    FROM CTE_N5GWFZHG_0
),
CTE_N5GWFZHG_2 AS (
    SELECT CAST(ARRAY["X"] AS ARRAY(REAL)) AS "A",
        CAST(ROW("X") AS ROW(f REAL)) AS "R",
        CAST("X" * REAL '2' AS REAL) AS "Y"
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
