/* START_OF_QUERY reference: default */
WITH
CTE_REKKMT66_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 5) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(1, 20) AS ROW(field_1 BIGINT, field_2 BIGINT)), CAST(ROW(2, 3) AS ROW(field_1 BIGINT, field_2 BIGINT))] AS ARRAY(ROW(field_1 BIGINT, field_2 BIGINT)))
        ) AS t1("K", "V")
    )
),
CTE_REKKMT66_1 AS (
    SELECT CAST("K" AS BIGINT) AS "K",
        CAST("V" AS BIGINT) AS "V"
    FROM CTE_REKKMT66_0
),
CTE_REKKMT66_2 AS (
    SELECT ("V" > 4) AS "UNNAMED_FEATURE_2416PS",
        ("V" > 4) AS "UNNAMED_FEATURE_6M7TR7",
        "K",
        "V"
    FROM CTE_REKKMT66_1
),
CTE_REKKMT66_3 AS (
    WITH
    AGGREGATION AS (
        SELECT "K",
            (
                COALESCE(
                    ARRAY_AGG(
                        "V"
                        ORDER BY "V" DESC
                    )
                    FILTER (WHERE "UNNAMED_FEATURE_6M7TR7"),
                    CAST(ARRAY[] AS ARRAY(BIGINT))),
                COALESCE(SLICE(
                    ARRAY_AGG(
                        "V"
                        ORDER BY "V" DESC
                    )
                    FILTER (WHERE "UNNAMED_FEATURE_2416PS"), 1, 1),
                    CAST(ARRAY[] AS ARRAY(BIGINT)))
            ) AS "AGGREGATE_22PYMABR"
        FROM CTE_REKKMT66_2
        GROUP BY "K"
    )
    SELECT "K",
        "AGGREGATE_22PYMABR"
    FROM AGGREGATION
),
CTE_REKKMT66_4 AS (
    SELECT CAST(
        "AGGREGATE_22PYMABR"[1]
        as ARRAY(BIGINT)) AS "KEPT",
        CAST(
            "AGGREGATE_22PYMABR"[2]
            as ARRAY(BIGINT)) AS "TOP",
        "K"
    FROM CTE_REKKMT66_3
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "K",
    "KEPT",
    "TOP"
FROM CTE_REKKMT66_4
ORDER BY "K"
/* END_OF_QUERY reference: default */
