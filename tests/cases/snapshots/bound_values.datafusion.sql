/* START_OF_QUERY reference: default */
WITH
CTE_78P827PJ_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(make_array(1, 2, 3)) AS t1("X")
    )
),
CTE_78P827PJ_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X"
    FROM CTE_78P827PJ_0
),
CTE_78P827PJ_2 AS (
    SELECT CAST("X" * 10 AS BIGINT) AS "Y"
    FROM CTE_78P827PJ_1
)
/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/
SELECT "Y"
FROM CTE_78P827PJ_2
/* END_OF_QUERY reference: default */
