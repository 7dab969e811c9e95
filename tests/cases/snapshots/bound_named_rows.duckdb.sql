/* START_OF_QUERY reference: default */
WITH
CTE_2R888Z5N_0 AS (
    (
        SELECT t['b'] as "X",
            t['from'] as "Y"
        FROM (
            SELECT UNNEST(
                CAST(ARRAY[STRUCT_PACK("b" := 1, "from" := 'p'), STRUCT_PACK("b" := 2, "from" := 'q')] AS ROW("b" BIGINT, "from" VARCHAR)[])
            ) as t
        )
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
