/* START_OF_QUERY reference: default */
WITH
CTE_2MXQX32N_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[TIMESTAMP '2024-01-01 00:00:00.000001'] AS TIMESTAMP[])
        ) AS "T"
    )
),
CTE_2MXQX32N_1 AS (
    SELECT (CAST('2024-01-15 10:11:12.123456' AS TIMESTAMP) > TIMESTAMP '2024-01-15 10:11:12.123') AS "B",
        CAST("T" AS TIMESTAMP) AS "T"
    FROM CTE_2MXQX32N_0
),
CTE_2MXQX32N_2 AS (
    SELECT (CAST("T" + INTERVAL '0 years 0 months 0 days 0:0:1.0' AS TIMESTAMP) = TIMESTAMP '2024-01-01 00:00:01.000001') AS "A",
        "B"
    FROM CTE_2MXQX32N_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "A",
    "B"
FROM CTE_2MXQX32N_2
/* END_OF_QUERY reference: default */
