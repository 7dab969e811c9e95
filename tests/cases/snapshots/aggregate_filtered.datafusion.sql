/* START_OF_QUERY reference: default */
WITH
CTE_E5H5DCB5_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3, 4, 5, 6)) AS t1("QTY")
    )
),
CTE_E5H5DCB5_1 AS (
    SELECT CAST("QTY" AS BIGINT) AS "QTY"
    FROM CTE_E5H5DCB5_0
),
CTE_E5H5DCB5_2 AS (
    SELECT ("QTY" > 3) AS "UNNAMED_FEATURE_2JJJA6",
        (("QTY" % 2) = 1) AS "UNNAMED_FEATURE_BPU7GW",
        "QTY"
    FROM CTE_E5H5DCB5_1
),
CTE_E5H5DCB5_3 AS (
    WITH
    AGGREGATION AS (
        SELECT struct(
            CAST(SUM(CASE
                WHEN "UNNAMED_FEATURE_2JJJA6" THEN "QTY"
            END) AS BIGINT),
            CAST(COUNT(CASE
                WHEN "UNNAMED_FEATURE_BPU7GW" THEN "QTY"
            END) AS BIGINT)
        ) AS "AGGREGATE_2SXHSJ2A"
        FROM CTE_E5H5DCB5_2
    )
    SELECT "AGGREGATE_2SXHSJ2A"
    FROM AGGREGATION
),
CTE_E5H5DCB5_4 AS (
    SELECT get_field("AGGREGATE_2SXHSJ2A", 'c0') AS "BIG",
        get_field("AGGREGATE_2SXHSJ2A", 'c1') AS "ODD"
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
