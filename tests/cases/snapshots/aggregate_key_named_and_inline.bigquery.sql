/* START_OF_QUERY reference: default */
WITH
CTE_ENRWMWUM_0 AS (
    (
        SELECT *
        FROM UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5] AS ARRAY<INT64>)
        ) AS `X`
    )
),
CTE_ENRWMWUM_1 AS (
    SELECT CAST(`X` AS INT64) AS `X`
    FROM CTE_ENRWMWUM_0
),
CTE_ENRWMWUM_2 AS (
    SELECT MOD((CAST(`X` + 1 AS INT64)), 3) AS `K`,
        `X`
    FROM CTE_ENRWMWUM_1
),
CTE_ENRWMWUM_3 AS (
    WITH
    AGGREGATION AS (
        SELECT `K`,
            (
                CAST(SUM(`K`) AS INT64),
                CAST(COUNT(`X`) AS INT64)
            ) AS `AGGREGATE_22PYMABR`
        FROM CTE_ENRWMWUM_2
        GROUP BY `K`
    )
    SELECT `K`,
        `AGGREGATE_22PYMABR`
    FROM AGGREGATION
),
CTE_ENRWMWUM_4 AS (
    SELECT CAST(
        `AGGREGATE_22PYMABR`[ORDINAL(2)]
        as INT64) AS `C`,
        `K` AS `P`,
        `K` AS `Q`,
        CAST(
            `AGGREGATE_22PYMABR`[ORDINAL(1)]
            as INT64) AS `S`
    FROM CTE_ENRWMWUM_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT `P`,
    `Q`,
    `S`,
    `C`
FROM CTE_ENRWMWUM_4
ORDER BY `P`
/* END_OF_QUERY reference: default */
