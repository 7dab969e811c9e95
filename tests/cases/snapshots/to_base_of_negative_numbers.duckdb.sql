/* START_OF_QUERY reference: default */
WITH
CTE_ZXXKTHJG_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[-255, -1, 0, 10, CAST(NULL AS BIGINT)] AS BIGINT[])
        ) AS "I"
    )
),
CTE_ZXXKTHJG_1 AS (
    SELECT CAST("I" AS BIGINT) AS "I"
    FROM CTE_ZXXKTHJG_0
),
CTE_ZXXKTHJG_2 AS (
    SELECT CASE
        WHEN "I" < 0 THEN '-' || TO_BASE(-("I"), CAST(2 AS INTEGER))
        ELSE TO_BASE("I", CAST(2 AS INTEGER))
    END AS "BIN",
        CASE
            WHEN "I" < 0 THEN '-' || TO_BASE(-("I"), CAST(16 AS INTEGER))
            ELSE TO_BASE("I", CAST(16 AS INTEGER))
        END AS "HEX",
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
