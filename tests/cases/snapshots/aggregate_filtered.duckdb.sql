/* START_OF_QUERY reference: default */
WITH
CTE_E5H5DCB5_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3, 4, 5, 6] AS BIGINT[])
        ) AS "QTY"
    )
),
CTE_E5H5DCB5_1 AS (
    SELECT CAST("QTY" AS BIGINT) AS "QTY"
    FROM CTE_E5H5DCB5_0
),
CTE_E5H5DCB5_2 AS (
    SELECT ("QTY" > 3) AS "UNNAMED_FEATURE_2JJJA6",
        (MOD("QTY", 2) = 1) AS "UNNAMED_FEATURE_BPU7GW",
        "QTY"
    FROM CTE_E5H5DCB5_1
),
CTE_E5H5DCB5_3 AS (
    WITH
    AGGREGATION AS (
        SELECT (
            CAST(SUM("QTY") FILTER (WHERE "UNNAMED_FEATURE_2JJJA6") AS BIGINT),
            CAST(COUNT("QTY") FILTER (WHERE "UNNAMED_FEATURE_BPU7GW") AS BIGINT)
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_E5H5DCB5_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_E5H5DCB5_4 AS (
    SELECT CAST(
        struct_extract_at("AGGREGATE_2SXHSJ2A", 1)
        as BIGINT) AS "BIG",
        CAST(
            struct_extract_at("AGGREGATE_2SXHSJ2A", 2)
            as BIGINT) AS "ODD"
    FROM CTE_E5H5DCB5_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "BIG",
    "ODD"
FROM CTE_E5H5DCB5_4
/* END_OF_QUERY reference: default */
