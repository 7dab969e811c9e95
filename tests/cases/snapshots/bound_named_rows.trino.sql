/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT t1.*
        FROM UNNEST(
            CAST(ARRAY[CAST(ROW(1, 'p') AS ROW(b BIGINT, "from" VARCHAR)), CAST(ROW(2, 'q') AS ROW(b BIGINT, "from" VARCHAR))] AS ARRAY(ROW(b BIGINT, "from" VARCHAR)))
        ) AS t1("X", "Y")
    )
),
CTE_2R888Z5N_1 AS (
    SELECT CAST("X" AS BIGINT) AS "X",
        CAST("Y" AS VARCHAR) AS "Y"
    FROM CTE_2R888Z5N_0
)
/*
reference = default [final layer=2]
CteTypeEnum.FINAL
*/
SELECT "X",
    "Y"
FROM CTE_2R888Z5N_1
ORDER BY "X"
/* END_OF_QUERY reference: default */
