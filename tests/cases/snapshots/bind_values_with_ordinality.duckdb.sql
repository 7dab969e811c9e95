/* START_OF_QUERY reference: default */
WITH
CTE_Z4XM3Q64_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[10, CAST(NULL AS BIGINT), 30] AS BIGINT[])
        ) WITH ORDINALITY AS u("V", "N")
    )
),
CTE_Z4XM3Q64_1 AS (
    SELECT CAST("N" AS BIGINT) AS "N",
        CAST("V" AS BIGINT) AS "V"
    FROM CTE_Z4XM3Q64_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "V",
    "N"
FROM CTE_Z4XM3Q64_1
ORDER BY "N"
/* END_OF_QUERY reference: default */
