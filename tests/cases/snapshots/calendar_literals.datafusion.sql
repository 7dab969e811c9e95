/* START_OF_QUERY reference: default */
WITH
CTE_C79YUEUM_0 AS (
    SELECT (
        (TIMESTAMP '1999-12-31T23:59:59.5' > TIMESTAMP '1999-12-31 23:59:59')
        AND
        (TIMESTAMP '1999-12-31T23:59:59.5' < TIMESTAMP '2000-01-01')
    ) AS "LATE",
        CAST(DATE '2024-02-29' AS VARCHAR) AS "LEAP"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "LEAP",
    "LATE"
FROM CTE_C79YUEUM_0
/* END_OF_QUERY reference: default */
