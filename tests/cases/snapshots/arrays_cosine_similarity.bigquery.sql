/* START_OF_QUERY reference: default */
WITH
CTE_WXMWKAVR_0 AS (
    (
        SELECT field_1 as `K`,
            field_2 as `U`,
            field_3 as `V`
        FROM (
            SELECT *
            FROM UNNEST(
                CAST(ARRAY[CAST(STRUCT(1,
                    CAST(ARRAY[1.0, 0.0] AS ARRAY<FLOAT64>),
                    CAST(ARRAY[1.0, 1.0] AS ARRAY<FLOAT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>), CAST(STRUCT(2,
                    CAST(ARRAY[3.0, 4.0] AS ARRAY<FLOAT64>),
                    CAST(ARRAY[4.0, 3.0] AS ARRAY<FLOAT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>), CAST(STRUCT(3,
                    CAST(ARRAY[1.0, -2.0, 2.0] AS ARRAY<FLOAT64>),
                    CAST(ARRAY[-1.0, 2.0, -2.0] AS ARRAY<FLOAT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>), CAST(STRUCT(4,
                    CAST(ARRAY[1.0, 2.0] AS ARRAY<FLOAT64>),
                    CAST(ARRAY[0.0, 0.0] AS ARRAY<FLOAT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>), CAST(STRUCT(5, CAST(NULL AS ARRAY<FLOAT64>),
                    CAST(ARRAY[1.0, 2.0] AS ARRAY<FLOAT64>)
                ) AS STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>)] AS ARRAY<STRUCT<field_1 INT64, field_2 ARRAY<FLOAT64>, field_3 ARRAY<FLOAT64>>>)
            )
        )
    )
),
CTE_WXMWKAVR_1 AS (
    SELECT CAST(`K` AS INT64) AS `K`,
        CAST(`U` AS ARRAY<FLOAT64>) AS `U`,
        CAST(`V` AS ARRAY<FLOAT64>) AS `V`
    FROM CTE_WXMWKAVR_0
),
CTE_WXMWKAVR_2 AS (
    SELECT CAST(`K` + 0 AS INT64) AS `ID`,
        (
            SELECT SAFE_DIVIDE(SUM(__vl_a1 * __vl_a2), SQRT(SUM(POWER(__vl_a1, 2))) * SQRT(SUM(POWER(__vl_a2, 2))))
            FROM UNNEST(`U`) AS __vl_a1 WITH
            OFFSET AS __vl_o1
            JOIN UNNEST(`V`) AS __vl_a2 WITH
            OFFSET AS __vl_o2 ON __vl_o1 = __vl_o2
        ) AS `SIMILARITY`
    FROM CTE_WXMWKAVR_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT `ID`,
    `SIMILARITY`
FROM CTE_WXMWKAVR_2
ORDER BY `ID`
/* END_OF_QUERY reference: default */
