/* START_OF_QUERY reference: default */
WITH
CTE_XW7WMCFC_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2, 3] AS BIGINT[])
        ) AS "UID"
    )
),
CTE_XW7WMCFC_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_XW7WMCFC_0
),
CTE_XW7WMCFC_2 AS (
    SELECT MOD("UID", 2) AS "G",
        CAST(ARRAY[STRUCT_PACK("q" := "UID")] AS ROW("q" BIGINT)[]) AS "ITEMS",
        "UID"
    FROM CTE_XW7WMCFC_1
),
CTE_XW7WMCFC_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "UID",
            "G",
            UNNEST(st)
        FROM (
            SELECT "UID",
                "G",
                UNNEST("ITEMS") AS st
            FROM CTE_XW7WMCFC_2
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2WNJTEXR_0 AS (
            (
                SELECT t2."UID",
                    t2."G",
                    t2."Q"
                FROM (
                    SELECT "UID",
                        "G",
                        "Q"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2WNJTEXR_1 AS (
            SELECT CAST("G" AS BIGINT) AS "G",
                CAST("Q" AS BIGINT) AS "Q",
                CAST("UID" AS BIGINT) AS "UID"
            FROM CTE_2WNJTEXR_0
        ),
        CTE_2WNJTEXR_2 AS (
            WITH
            AGGREGATION AS (
                SELECT "G",
                    (
                        CAST(SUM("Q") AS BIGINT)
                    ) AS "S"
                FROM CTE_2WNJTEXR_1
                GROUP BY "G"
            )
            SELECT "G",
                "S"
            FROM AGGREGATION
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "S",
            "G"
        FROM CTE_2WNJTEXR_2
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "G",
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT_PACK(s := "S")
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "G"
    )
    SELECT s."G",
        s."UID",
        COALESCE(p.T, CASE
            WHEN s."ITEMS" IS NOT NULL THEN ARRAY[]
        END) AS T
    FROM CTE_XW7WMCFC_2 s
    LEFT JOIN PACKING p ON (p."G" IS NOT DISTINCT FROM s."G")
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "UID",
    "T"
FROM CTE_XW7WMCFC_3
ORDER BY "UID"
/* END_OF_QUERY reference: default */
