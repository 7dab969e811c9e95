/* START_OF_QUERY reference: default */
WITH
CTE_2PTBBPQ2_0 AS (
    SELECT CAST(NULL AS ARRAY(ROW(qty BIGINT))) AS "MISSING",
        CAST(
            ARRAY[]
            AS ARRAY(ROW(qty BIGINT))) AS "NOTHING"
),
CTE_2PTBBPQ2_1 AS (
    WITH
    CTE_SOURCE_E AS (
        SELECT "MISSING",
            "NOTHING",
            t.*
        FROM (
            SELECT ANY_VALUE("MISSING") AS "MISSING",
                ANY_VALUE(NOTHING) AS NOTHING
            FROM CTE_2PTBBPQ2_0
        ) AS src
        LEFT JOIN UNNEST(NOTHING) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: E */
        WITH
        CTE_KR93PTG1_0 AS (
            (
                SELECT t2."MISSING",
                    t2."NOTHING",
                    t2."QTY"
                FROM (
                    SELECT "MISSING",
                        "NOTHING",
                        "QTY"
                    FROM CTE_SOURCE_E
                ) AS t2
            )
        ),
        CTE_KR93PTG1_1 AS (
            SELECT CAST("MISSING" AS ARRAY(ROW(qty BIGINT))) AS "MISSING",
                CAST("NOTHING" AS ARRAY(ROW(qty BIGINT))) AS "NOTHING",
                CAST("QTY" AS BIGINT) AS "QTY"
            FROM CTE_KR93PTG1_0
        ),
        CTE_KR93PTG1_2 AS (
            SELECT "QTY" AS "Q"
            FROM CTE_KR93PTG1_1
        )
        /*
reference = E [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "Q"
        FROM CTE_KR93PTG1_2
        /* END_OF_QUERY reference: E */
        )
    SELECT s."MISSING",
        s."NOTHING",
        CASE
            WHEN s."NOTHING" IS NULL THEN NULL
            WHEN cardinality(s."NOTHING") = 0 THEN ARRAY[]
            ELSE COALESCE(p.E, ARRAY[])
        END AS E
    FROM CTE_2PTBBPQ2_0 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("Q") AS ROW(q BIGINT))
            ),
            1,
            9999999
        ) AS E
        FROM TRANSFORMATION
    ) p
),
CTE_2PTBBPQ2_2 AS (
    WITH
    CTE_SOURCE_ES AS (
        SELECT "E",
            "MISSING",
            t.*
        FROM (
            SELECT ANY_VALUE("E") AS "E",
                ANY_VALUE("MISSING") AS "MISSING",
                ANY_VALUE(NOTHING) AS NOTHING
            FROM CTE_2PTBBPQ2_1
        ) AS src
        LEFT JOIN UNNEST(NOTHING) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: ES */
        WITH
        CTE_24G1QG38_0 AS (
            (
                SELECT t2."E",
                    t2."MISSING",
                    t2."QTY"
                FROM (
                    SELECT "E",
                        "MISSING",
                        "QTY"
                    FROM CTE_SOURCE_ES
                ) AS t2
            )
        ),
        CTE_24G1QG38_1 AS (
            SELECT CAST("E" AS ARRAY(ROW(q BIGINT))) AS "E",
                CAST("MISSING" AS ARRAY(ROW(qty BIGINT))) AS "MISSING",
                CAST("QTY" AS BIGINT) AS "QTY"
            FROM CTE_24G1QG38_0
        ),
        CTE_24G1QG38_2 AS (
            WITH
            AGGREGATION AS (
                SELECT (
                    CAST(SUM("QTY") AS BIGINT)
                ) AS "S"
                FROM CTE_24G1QG38_1
            )
            SELECT "S"
            FROM AGGREGATION
        )
        /*
reference = ES [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "S"
        FROM CTE_24G1QG38_2
        /* END_OF_QUERY reference: ES */
        )
    SELECT s."E",
        s."MISSING",
        CASE
            WHEN s."NOTHING" IS NULL THEN NULL
            WHEN cardinality(s."NOTHING") = 0 THEN ARRAY[]
            ELSE COALESCE(p.ES, ARRAY[])
        END AS ES
    FROM CTE_2PTBBPQ2_1 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("S") AS ROW(s BIGINT))
            ),
            1,
            9999999
        ) AS ES
        FROM TRANSFORMATION
    ) p
),
CTE_2PTBBPQ2_3 AS (
    WITH
    CTE_SOURCE_M AS (
        SELECT "E",
            "ES",
            "MISSING",
            t.*
        FROM (
            SELECT ANY_VALUE("E") AS "E",
                ANY_VALUE("ES") AS "ES",
                ANY_VALUE(MISSING) AS MISSING
            FROM CTE_2PTBBPQ2_2
        ) AS src
        LEFT JOIN UNNEST(MISSING) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: M */
        WITH
        CTE_KR93PTG1_0 AS (
            (
                SELECT t2."E",
                    t2."ES",
                    t2."MISSING",
                    t2."QTY"
                FROM (
                    SELECT "E",
                        "ES",
                        "MISSING",
                        "QTY"
                    FROM CTE_SOURCE_M
                ) AS t2
            )
        ),
        CTE_KR93PTG1_1 AS (
            SELECT CAST("E" AS ARRAY(ROW(q BIGINT))) AS "E",
                CAST("ES" AS ARRAY(ROW(s BIGINT))) AS "ES",
                CAST("MISSING" AS ARRAY(ROW(qty BIGINT))) AS "MISSING",
                CAST("QTY" AS BIGINT) AS "QTY"
            FROM CTE_KR93PTG1_0
        ),
        CTE_KR93PTG1_2 AS (
            SELECT "QTY" AS "Q"
            FROM CTE_KR93PTG1_1
        )
        /*
reference = M [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "Q"
        FROM CTE_KR93PTG1_2
        /* END_OF_QUERY reference: M */
        )
    SELECT s."E",
        s."ES",
        s."MISSING",
        CASE
            WHEN s."MISSING" IS NULL THEN NULL
            WHEN cardinality(s."MISSING") = 0 THEN ARRAY[]
            ELSE COALESCE(p.M, ARRAY[])
        END AS M
    FROM CTE_2PTBBPQ2_2 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("Q") AS ROW(q BIGINT))
            ),
            1,
            9999999
        ) AS M
        FROM TRANSFORMATION
    ) p
),
CTE_2PTBBPQ2_4 AS (
    WITH
    CTE_SOURCE_MS AS (
        SELECT "E",
            "ES",
            "M",
            t.*
        FROM (
            SELECT ANY_VALUE("E") AS "E",
                ANY_VALUE("ES") AS "ES",
                ANY_VALUE("M") AS "M",
                ANY_VALUE(MISSING) AS MISSING
            FROM CTE_2PTBBPQ2_3
        ) AS src
        LEFT JOIN UNNEST(MISSING) as t ON TRUE
    ),
    TRANSFORMATION AS (
        /* START_OF_QUERY reference: MS */
        WITH
        CTE_24G1QG38_0 AS (
            (
                SELECT t2."E",
                    t2."ES",
                    t2."M",
                    t2."QTY"
                FROM (
                    SELECT "E",
                        "ES",
                        "M",
                        "QTY"
                    FROM CTE_SOURCE_MS
                ) AS t2
            )
        ),
        CTE_24G1QG38_1 AS (
            SELECT CAST("E" AS ARRAY(ROW(q BIGINT))) AS "E",
                CAST("ES" AS ARRAY(ROW(s BIGINT))) AS "ES",
                CAST("M" AS ARRAY(ROW(q BIGINT))) AS "M",
                CAST("QTY" AS BIGINT) AS "QTY"
            FROM CTE_24G1QG38_0
        ),
        CTE_24G1QG38_2 AS (
            WITH
            AGGREGATION AS (
                SELECT (
                    CAST(SUM("QTY") AS BIGINT)
                ) AS "S"
                FROM CTE_24G1QG38_1
            )
            SELECT "S"
            FROM AGGREGATION
        )
        /*
reference = MS [final layer=3]
CteTypeEnum.FINAL
*/
        SELECT "S"
        FROM CTE_24G1QG38_2
        /* END_OF_QUERY reference: MS */
        )
    SELECT s."E",
        s."ES",
        s."M",
        CASE
            WHEN s."MISSING" IS NULL THEN NULL
            WHEN cardinality(s."MISSING") = 0 THEN ARRAY[]
            ELSE COALESCE(p.MS, ARRAY[])
        END AS MS
    FROM CTE_2PTBBPQ2_3 s
    CROSS JOIN (
        SELECT SLICE(
            ARRAY_AGG(
                CAST(ROW("S") AS ROW(s BIGINT))
            ),
            1,
            9999999
        ) AS MS
        FROM TRANSFORMATION
    ) p
)
/*
reference = default [final layer=5]
CteTypeEnum.FINAL
*/
SELECT "E",
    "ES",
    "M",
    "MS"
FROM CTE_2PTBBPQ2_4
/* END_OF_QUERY reference: default */
