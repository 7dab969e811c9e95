/* START_OF_QUERY reference: default */
WITH
CTE_2HGSH3NS_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3, 4, 5, 6)) AS t1("QTY")
    )
),
CTE_2HGSH3NS_1 AS (
    SELECT CAST("QTY" AS BIGINT) AS "QTY"
    FROM CTE_2HGSH3NS_0
),
CTE_2HGSH3NS_2 AS (
    SELECT (("QTY" % 2) = 0) AS "EVEN",
        "QTY"
    FROM CTE_2HGSH3NS_1
),
CTE_2HGSH3NS_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "EVEN",
            struct(
                CAST(SUM("QTY") AS BIGINT),
                CAST(MAX("QTY") AS BIGINT),
                CAST(AVG(CAST("QTY" AS DOUBLE)) AS DOUBLE)
            ) AS "AGGREGATE_2YKCVPJD"
        FROM CTE_2HGSH3NS_2
        GROUP BY "EVEN"
    )
    SELECT "EVEN",
        "AGGREGATE_2YKCVPJD"
    FROM AGGREGATION
),
CTE_2HGSH3NS_4 AS (
    SELECT get_field("AGGREGATE_2YKCVPJD", 'c2') AS "MEAN",
        get_field("AGGREGATE_2YKCVPJD", 'c1') AS "TOP",
        get_field("AGGREGATE_2YKCVPJD", 'c0') AS "TOTAL",
        "EVEN"
    FROM CTE_2HGSH3NS_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "EVEN",
    "TOTAL",
    "TOP",
    "MEAN"
FROM CTE_2HGSH3NS_4
ORDER BY "EVEN"
/* END_OF_QUERY reference: default */
