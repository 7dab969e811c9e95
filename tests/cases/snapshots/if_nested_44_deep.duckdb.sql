/* START_OF_QUERY reference: default */
WITH
CTE_78P827PJ_0 AS (
    (
        SELECT UNNEST(
            CAST(ARRAY[-1, 5, 100] AS BIGINT[])
        ) AS "X"
    )
),
CTE_78P827PJ_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_78P827PJ_0
),
CTE_78P827PJ_2 AS (
    SELECT IF(
        ("X" > 43)
        IS NULL, NULL, IF(
            ("X" > 43), 43, IF(
                ("X" > 42)
                IS NULL, NULL, IF(
                    ("X" > 42), 42, IF(
                        ("X" > 41)
                        IS NULL, NULL, IF(
                            ("X" > 41), 41, IF(
                                ("X" > 40)
                                IS NULL, NULL, IF(
                                    ("X" > 40), 40, IF(
                                        ("X" > 39)
                                        IS NULL, NULL, IF(
                                            ("X" > 39), 39, IF(
                                                ("X" > 38)
                                                IS NULL, NULL, IF(
                                                    ("X" > 38), 38, IF(
                                                        ("X" > 37)
                                                        IS NULL, NULL, IF(
                                                            ("X" > 37), 37, IF(
                                                                ("X" > 36)
                                                                IS NULL, NULL, IF(
                                                                    ("X" > 36), 36, IF(
                                                                        ("X" > 35)
                                                                        IS NULL, NULL, IF(
                                                                            ("X" > 35), 35, IF(
                                                                                ("X" > 34)
                                                                                IS NULL, NULL, IF(
                                                                                    ("X" > 34), 34, IF(
                                                                                        ("X" > 33)
                                                                                        IS NULL, NULL, IF(
                                                                                            ("X" > 33), 33, IF(
                                                                                                ("X" > 32)
                                                                                                IS NULL, NULL, IF(
                                                                                                    ("X" > 32), 32, IF(
                                                                                                        ("X" > 31)
                                                                                                        IS NULL, NULL, IF(
                                                                                                            ("X" > 31), 31, IF(
                                                                                                                ("X" > 30)
                                                                                                                IS NULL, NULL, IF(
                                                                                                                    ("X" > 30), 30, IF(
                                                                                                                        ("X" > 29)
                                                                                                                        IS NULL, NULL, IF(
                                                                                                                            ("X" > 29), 29, IF(
                                                                                                                                ("X" > 28)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 28), 28, IF(
                                                                                                                                ("X" > 27)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 27), 27, IF(
                                                                                                                                ("X" > 26)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 26), 26, IF(
                                                                                                                                ("X" > 25)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 25), 25, IF(
                                                                                                                                ("X" > 24)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 24), 24, IF(
                                                                                                                                ("X" > 23)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 23), 23, IF(
                                                                                                                                ("X" > 22)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 22), 22, IF(
                                                                                                                                ("X" > 21)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 21), 21, IF(
                                                                                                                                ("X" > 20)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 20), 20, IF(
                                                                                                                                ("X" > 19)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 19), 19, IF(
                                                                                                                                ("X" > 18)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 18), 18, IF(
                                                                                                                                ("X" > 17)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 17), 17, IF(
                                                                                                                                ("X" > 16)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 16), 16, IF(
                                                                                                                                ("X" > 15)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 15), 15, IF(
                                                                                                                                ("X" > 14)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 14), 14, IF(
                                                                                                                                ("X" > 13)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 13), 13, IF(
                                                                                                                                ("X" > 12)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 12), 12, IF(
                                                                                                                                ("X" > 11)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 11), 11, IF(
                                                                                                                                ("X" > 10)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 10), 10, IF(
                                                                                                                                ("X" > 9)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 9), 9, IF(
                                                                                                                                ("X" > 8)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 8), 8, IF(
                                                                                                                                ("X" > 7)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 7), 7, IF(
                                                                                                                                ("X" > 6)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 6), 6, IF(
                                                                                                                                ("X" > 5)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 5), 5, IF(
                                                                                                                                ("X" > 4)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 4), 4, IF(
                                                                                                                                ("X" > 3)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 3), 3, IF(
                                                                                                                                ("X" > 2)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 2), 2, IF(
                                                                                                                                ("X" > 1)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 1), 1, IF(
                                                                                                                                ("X" > 0)
                                                                                                                                IS NULL, NULL, IF(
                                                                                                                                ("X" > 0), 0, "X")))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))) AS "Y"
    FROM CTE_78P827PJ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "Y"
FROM CTE_78P827PJ_2
ORDER BY "Y"
/* END_OF_QUERY reference: default */
