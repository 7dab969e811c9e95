/* START_OF_QUERY reference: default */
WITH
CTE_2KJMAB3J_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[1, 2] AS ARRAY(BIGINT))
        ) AS t1("ID")
    )
),
CTE_2KJMAB3J_1 AS (
    SELECT CAST("ID" AS BIGINT) AS "ID"
    FROM CTE_2KJMAB3J_0
),
CTE_2KJMAB3J_2 AS (
    SELECT CAST(
        IF(
            ("ID" = 1)
            IS NULL, NULL, IF(
                ("ID" = 1), CAST(ROW(1, 'z') AS ROW(a BIGINT, b VARCHAR)), NULL))."B"
        as VARCHAR) AS "X",
        CAST(
            ROW(
                IF(
                    ("ID" = 1)
                    IS NULL, NULL, IF(
                        ("ID" = 1), CAST(ROW(1, 'z') AS ROW(a BIGINT, b VARCHAR)), NULL))."A",
                IF(
                    ("ID" = 1)
                    IS NULL, NULL, IF(
                        ("ID" = 1), CAST(ROW(1, 'z') AS ROW(a BIGINT, b VARCHAR)), NULL))."B"
            )
            as ROW(a BIGINT, c VARCHAR)) AS "Y",
        "ID"
    FROM CTE_2KJMAB3J_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "ID",
    "X",
    "Y"
FROM CTE_2KJMAB3J_2
ORDER BY "ID"
/* END_OF_QUERY reference: default */
