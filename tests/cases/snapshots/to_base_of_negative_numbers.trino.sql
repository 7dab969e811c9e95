/* START_OF_QUERY reference: default */
WITH
CTE_ZXXKTHJG_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[-255, -1, 0, 10, CAST(NULL AS BIGINT)] AS ARRAY(BIGINT))
        ) AS t1("I")
    )
),
CTE_ZXXKTHJG_1 AS (
    SELECT CAST("I" AS BIGINT) AS "I"
    FROM CTE_ZXXKTHJG_0
),
CTE_ZXXKTHJG_2 AS (
    SELECT UPPER(TO_BASE("I", 2)) AS "BIN",
        UPPER(TO_BASE("I", 16)) AS "HEX",
        "I"
    FROM CTE_ZXXKTHJG_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "I",
    "HEX",
    "BIN"
FROM CTE_ZXXKTHJG_2
ORDER BY "I" NULLS LAST
/* END_OF_QUERY reference: default */
