/* START_OF_QUERY reference: default */
WITH
CTE_4E7YNMVN_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1,
                CAST(ARRAY[CAST(ROW(1, 2) AS ROW(qty BIGINT, price BIGINT)), CAST(ROW(3, 4) AS ROW(qty BIGINT, price BIGINT))] AS ARRAY(ROW(qty BIGINT, price BIGINT)))
            ) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(qty BIGINT, price BIGINT)))), CAST(ROW(2, CAST(
                ARRAY[]
                AS ARRAY(ROW(qty BIGINT, price BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(qty BIGINT, price BIGINT)))), CAST(ROW(3, CAST(NULL AS ARRAY(ROW(qty BIGINT, price BIGINT)))) AS ROW(field_1 BIGINT, field_2 ARRAY(ROW(qty BIGINT, price BIGINT))))] AS ARRAY(ROW(field_1 BIGINT, field_2 ARRAY(ROW(qty BIGINT, price BIGINT)))))
        ) AS t1("UID", "RS")
    )
),
CTE_4E7YNMVN_1 AS (
    SELECT CAST("RS" AS ARRAY(ROW(qty BIGINT, price BIGINT))) AS "RS",
        CAST("UID" AS BIGINT) AS "UID"
    FROM CTE_4E7YNMVN_0
),
CTE_4E7YNMVN_2 AS (
    SELECT CAST("UID" + 0 AS BIGINT) AS "ID",
        CASE
            WHEN "RS" IS NULL THEN NULL
            WHEN cardinality("RS") = 0 THEN ARRAY[]
            ELSE COALESCE((
                /* START_OF_QUERY reference: S */
                WITH
                TRANSFORMATION AS (
                    WITH
                    CTE_24G1QG38_0 AS (
                        (
                            SELECT t2."QTY",
                                t2."PRICE"
                            FROM (
                                SELECT U.*
                                FROM UNNEST(RS) AS U(QTY, PRICE)
                            ) AS t2
                        )
                    ),
                    CTE_24G1QG38_1 AS (
                        SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                            CAST("QTY" AS BIGINT) AS "QTY"
                        FROM CTE_24G1QG38_0
                    ),
                    CTE_24G1QG38_2 AS (
                        SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "UNNAMED_FEATURE_2FXUGF"
                        FROM CTE_24G1QG38_1
                    ),
                    CTE_24G1QG38_3 AS (
                        WITH
                        AGGREGATION AS (
                            SELECT (
                                CAST(SUM("UNNAMED_FEATURE_2FXUGF") AS BIGINT)
                            ) AS "S"
                            FROM CTE_24G1QG38_2
                        )
                        SELECT "S"
                        FROM AGGREGATION
                    )
                    /*
reference = S [final layer=4]
CteTypeEnum.FINAL
*/
                    SELECT "S"
                    FROM CTE_24G1QG38_3
                )
                SELECT slice(
                    array_agg(
                        CAST(ROW("S") AS ROW("s" BIGINT))
                    ),
                    1,
                    999999999
                ) AS S
                FROM TRANSFORMATION
                /* END_OF_QUERY reference: S */
                ), ARRAY[])
        END AS "S",
        CASE
            WHEN "RS" IS NULL THEN NULL
            WHEN cardinality("RS") = 0 THEN ARRAY[]
            ELSE COALESCE((
                /* START_OF_QUERY reference: T */
                WITH
                TRANSFORMATION AS (
                    WITH
                    CTE_5MP12C6D_0 AS (
                        (
                            SELECT t2."QTY",
                                t2."PRICE"
                            FROM (
                                SELECT U.*
                                FROM UNNEST(RS) AS U(QTY, PRICE)
                            ) AS t2
                        )
                    ),
                    CTE_5MP12C6D_1 AS (
                        SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                            CAST("QTY" AS BIGINT) AS "QTY"
                        FROM CTE_5MP12C6D_0
                    ),
                    CTE_5MP12C6D_2 AS (
                        SELECT CAST("QTY" * "PRICE" AS BIGINT) AS "AMOUNT"
                        FROM CTE_5MP12C6D_1
                    )
                    /*
reference = T [final layer=3]
CteTypeEnum.FINAL
*/
                    SELECT "AMOUNT"
                    FROM CTE_5MP12C6D_2
                    ORDER BY "AMOUNT" DESC
                )
                SELECT slice(
                    array_agg(
                        CAST(ROW("AMOUNT") AS ROW("amount" BIGINT))
                        ORDER BY "AMOUNT" DESC
                    ),
                    1,
                    999999999
                ) AS T
                FROM TRANSFORMATION
                /* END_OF_QUERY reference: T */
                ), ARRAY[])
        END AS "T",
        CASE
            WHEN "RS" IS NULL THEN NULL
            WHEN cardinality("RS") = 0 THEN ARRAY[]
            ELSE COALESCE((
                /* START_OF_QUERY reference: W */
                WITH
                TRANSFORMATION AS (
                    WITH
                    CTE_2NNTYMC6_0 AS (
                        (
                            SELECT t2."QTY",
                                t2."PRICE"
                            FROM (
                                SELECT U.*
                                FROM UNNEST(RS) AS U(QTY, PRICE)
                            ) AS t2
                        )
                    ),
                    CTE_2NNTYMC6_1 AS (
                        SELECT CAST("PRICE" AS BIGINT) AS "PRICE",
                            CAST("QTY" AS BIGINT) AS "QTY"
                        FROM CTE_2NNTYMC6_0
                    ),
                    CTE_2NNTYMC6_2 AS (
                        SELECT "QTY" AS "Q"
                        FROM CTE_2NNTYMC6_1
                        WHERE ("QTY" > 100)
                    )
                    /*
reference = W [final layer=3]
CteTypeEnum.FINAL
*/
                    SELECT "Q"
                    FROM CTE_2NNTYMC6_2
                )
                SELECT slice(
                    array_agg(
                        CAST(ROW("Q") AS ROW("q" BIGINT))
                    ),
                    1,
                    999999999
                ) AS W
                FROM TRANSFORMATION
                /* END_OF_QUERY reference: W */
                ), ARRAY[])
        END AS "W"
    FROM CTE_4E7YNMVN_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "T",
    "S",
    "W"
FROM CTE_4E7YNMVN_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
