/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(ARRAY[
        ARRAY[]
    ] AS VARCHAR[][]) AS "R",
        STRUCT_PACK("x" := CAST(NULL AS VARCHAR) /* NULL::UNSPECIFIED is by convention VARCHAR */, "y" := 1) AS "S",
        STRUCT_PACK("e" :=
            ARRAY[]
        ) AS "T",
        CAST(ARRAY[STRUCT_PACK("e" :=
            ARRAY[]
        )] AS ROW("e" VARCHAR[])[]) AS "U"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "R",
    "S",
    "T",
    "U"
FROM CTE_2193TWE9_0
/* END_OF_QUERY reference: default */
