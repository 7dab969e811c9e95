/* START_OF_QUERY reference: default */
WITH
CTE_78P827PJ_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(-1, 5, 100)) AS t1("X")
    )
),
CTE_78P827PJ_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_78P827PJ_0
),
CTE_78P827PJ_2 AS (
    SELECT CASE ("X" > 43)
        WHEN TRUE THEN 43
        WHEN FALSE THEN CASE ("X" > 42)
            WHEN TRUE THEN 42
            WHEN FALSE THEN CASE ("X" > 41)
                WHEN TRUE THEN 41
                WHEN FALSE THEN CASE ("X" > 40)
                    WHEN TRUE THEN 40
                    WHEN FALSE THEN CASE ("X" > 39)
                        WHEN TRUE THEN 39
                        WHEN FALSE THEN CASE ("X" > 38)
                            WHEN TRUE THEN 38
                            WHEN FALSE THEN CASE ("X" > 37)
                                WHEN TRUE THEN 37
                                WHEN FALSE THEN CASE ("X" > 36)
                                    WHEN TRUE THEN 36
                                    WHEN FALSE THEN CASE ("X" > 35)
                                        WHEN TRUE THEN 35
                                        WHEN FALSE THEN CASE ("X" > 34)
                                            WHEN TRUE THEN 34
                                            WHEN FALSE THEN CASE ("X" > 33)
                                                WHEN TRUE THEN 33
                                                WHEN FALSE THEN CASE ("X" > 32)
                                                    WHEN TRUE THEN 32
                                                    WHEN FALSE THEN CASE ("X" > 31)
                                                        WHEN TRUE THEN 31
                                                        WHEN FALSE THEN CASE ("X" > 30)
                                                            WHEN TRUE THEN 30
                                                            WHEN FALSE THEN CASE ("X" > 29)
                                                                WHEN TRUE THEN 29
                                                                WHEN FALSE THEN CASE ("X" > 28)
                                                                    WHEN TRUE THEN 28
                                                                    WHEN FALSE THEN CASE ("X" > 27)
                                                                        WHEN TRUE THEN 27
                                                                        WHEN FALSE THEN CASE ("X" > 26)
                                                                            WHEN TRUE THEN 26
                                                                            WHEN FALSE THEN CASE ("X" > 25)
                                                                                WHEN TRUE THEN 25
                                                                                WHEN FALSE THEN CASE ("X" > 24)
                                                                                    WHEN TRUE THEN 24
                                                                                    WHEN FALSE THEN CASE ("X" > 23)
                                                                                        WHEN TRUE THEN 23
                                                                                        WHEN FALSE THEN CASE ("X" > 22)
                                                                                            WHEN TRUE THEN 22
                                                                                            WHEN FALSE THEN CASE ("X" > 21)
                                                                                                WHEN TRUE THEN 21
                                                                                                WHEN FALSE THEN CASE ("X" > 20)
                                                                                                    WHEN TRUE THEN 20
                                                                                                    WHEN FALSE THEN CASE ("X" > 19)
                                                                                                        WHEN TRUE THEN 19
                                                                                                        WHEN FALSE THEN CASE ("X" > 18)
                                                                                                            WHEN TRUE THEN 18
                                                                                                            WHEN FALSE THEN CASE ("X" > 17)
                                                                                                                WHEN TRUE THEN 17
                                                                                                                WHEN FALSE THEN CASE ("X" > 16)
                                                                                                                    WHEN TRUE THEN 16
                                                                                                                    WHEN FALSE THEN CASE ("X" > 15)
                                                                                                                        WHEN TRUE THEN 15
                                                                                                                        WHEN FALSE THEN CASE ("X" > 14)
                                                                                                                            WHEN TRUE THEN 14
                                                                                                                            WHEN FALSE THEN CASE ("X" > 13)
                                                                                                                                WHEN TRUE THEN 13
                                                                                                                                WHEN FALSE THEN CASE ("X" > 12)
                                                                                                                                WHEN TRUE THEN 12
                                                                                                                                WHEN FALSE THEN CASE ("X" > 11)
                                                                                                                                WHEN TRUE THEN 11
                                                                                                                                WHEN FALSE THEN CASE ("X" > 10)
                                                                                                                                WHEN TRUE THEN 10
                                                                                                                                WHEN FALSE THEN CASE ("X" > 9)
                                                                                                                                WHEN TRUE THEN 9
                                                                                                                                WHEN FALSE THEN CASE ("X" > 8)
                                                                                                                                WHEN TRUE THEN 8
                                                                                                                                WHEN FALSE THEN CASE ("X" > 7)
                                                                                                                                WHEN TRUE THEN 7
                                                                                                                                WHEN FALSE THEN CASE ("X" > 6)
                                                                                                                                WHEN TRUE THEN 6
                                                                                                                                WHEN FALSE THEN CASE ("X" > 5)
                                                                                                                                WHEN TRUE THEN 5
                                                                                                                                WHEN FALSE THEN CASE ("X" > 4)
                                                                                                                                WHEN TRUE THEN 4
                                                                                                                                WHEN FALSE THEN CASE ("X" > 3)
                                                                                                                                WHEN TRUE THEN 3
                                                                                                                                WHEN FALSE THEN CASE ("X" > 2)
                                                                                                                                WHEN TRUE THEN 2
                                                                                                                                WHEN FALSE THEN CASE ("X" > 1)
                                                                                                                                WHEN TRUE THEN 1
                                                                                                                                WHEN FALSE THEN CASE ("X" > 0)
                                                                                                                                WHEN TRUE THEN 0
                                                                                                                                WHEN FALSE THEN "X"
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                                END
                                                                                                                            END
                                                                                                                        END
                                                                                                                    END
                                                                                                                END
                                                                                                            END
                                                                                                        END
                                                                                                    END
                                                                                                END
                                                                                            END
                                                                                        END
                                                                                    END
                                                                                END
                                                                            END
                                                                        END
                                                                    END
                                                                END
                                                            END
                                                        END
                                                    END
                                                END
                                            END
                                        END
                                    END
                                END
                            END
                        END
                    END
                END
            END
        END
    END AS "Y"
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
