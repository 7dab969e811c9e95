/* START_OF_QUERY reference: default */
WITH
CTE_2G2NSVEF_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[1, 2] AS BIGINT[])
        ) AS "UID"
    )
),
CTE_2G2NSVEF_1 AS (
    SELECT CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_2G2NSVEF_0
),
CTE_2G2NSVEF_2 AS (
    SELECT CAST("UID" + 0 AS BIGINT) AS "ID",
        CAST(ARRAY[STRUCT_PACK("q" := "UID"), STRUCT_PACK("q" := CAST("UID" * 10 AS BIGINT))] AS ROW("q" BIGINT)[]) AS "ITEMS",
        "UID"
    FROM CTE_2G2NSVEF_1
),
CTE_2G2NSVEF_3 AS (
    WITH
    CTE_SOURCE_T AS (
        SELECT "ID",
            "UID",
            UNNEST(st)
        FROM (
            SELECT "ID",
                "UID",
                UNNEST("ITEMS") AS st
            FROM (
                SELECT "UID",
                    ANY_VALUE("ID") AS "ID",
                    ANY_VALUE("ITEMS") AS "ITEMS"
                FROM CTE_2G2NSVEF_2
                GROUP BY "UID"
            ) AS src
        )
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: T */
        WITH
        CTE_2WVV1K7M_0 AS (
            (
                SELECT t2."ID",
                    t2."UID",
                    t2."Q"
                FROM (
                    SELECT "ID",
                        "UID",
                        "Q"
                    FROM CTE_SOURCE_T
                ) AS t2
            )
        ),
        CTE_2WVV1K7M_1 AS (
            SELECT CAST("ID" AS BIGINT) AS "ID",
                CAST("Q" AS BIGINT) AS "Q",
                CAST("UID" AS BIGINT) AS "UID"
            FROM CTE_2WVV1K7M_0
        ),
        CTE_2WVV1K7M_2 AS (
            SELECT CAST("Q" + CAST("UID" * 100 AS BIGINT) AS BIGINT) AS "D",
                "UID"
            FROM CTE_2WVV1K7M_1
        )
        /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "D",
            "UID"
        FROM CTE_2WVV1K7M_2
        ORDER BY "D"
        /* END_OF_QUERY reference: T */
        ),
    PACKING AS (
        SELECT "UID",
            ARRAY_SLICE(
                ARRAY_AGG(
                    STRUCT_PACK(d := "D")
                    ORDER BY "D"
                ),
                1,
                9999999
            ) AS T
        FROM TRANSFORMATION
        GROUP BY "UID"
    )
    SELECT s."UID",
        s."ID",
        CASE
            WHEN s."ITEMS" IS NULL THEN NULL
            WHEN len(s."ITEMS") = 0 THEN ARRAY[]
            ELSE COALESCE(p.T, ARRAY[])
        END AS T
    FROM CTE_2G2NSVEF_2 s
    LEFT JOIN PACKING p ON (p."UID" IS NOT DISTINCT FROM s."UID")
)
/*
reference = default [final layer=4]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "T"
FROM CTE_2G2NSVEF_3
ORDER BY "ID"
/* END_OF_QUERY reference: default */
