/* START_OF_QUERY reference: default */
WITH
CTE_2193TWE9_0 AS (
    SELECT CAST(CAST(CAST(CAST(1 * 10 AS BIGINT) + 2 AS BIGINT) * 10 AS BIGINT) + CAST(CAST(3 * 10 AS BIGINT) + 4 AS BIGINT) AS BIGINT) AS "R",
        CAST(CAST(CAST(CAST(1 * 10 AS BIGINT) + 2 AS BIGINT) * 10 AS BIGINT) + 5 AS BIGINT) AS "S",
        CASE
            WHEN list_bool_or(list_apply(ARRAY[CASE
                WHEN list_bool_or(list_apply(ARRAY[1, 3], x -> x IS NULL)) THEN NULL
                ELSE GREATEST(1, 3)
            END, 3], x -> x IS NULL)) THEN NULL
            ELSE GREATEST(CASE
                WHEN list_bool_or(list_apply(ARRAY[1, 3], x -> x IS NULL)) THEN NULL
                ELSE GREATEST(1, 3)
            END, 3)
        END AS "T",
        CASE
            WHEN list_bool_or(list_apply(ARRAY[CASE
                WHEN list_bool_or(list_apply(ARRAY[CASE
                    WHEN list_bool_or(list_apply(ARRAY[9, 3], x -> x IS NULL)) THEN NULL
                    ELSE GREATEST(9, 3)
                END, 3], x -> x IS NULL)) THEN NULL
                ELSE GREATEST(CASE
                    WHEN list_bool_or(list_apply(ARRAY[9, 3], x -> x IS NULL)) THEN NULL
                    ELSE GREATEST(9, 3)
                END, 3)
            END, 3], x -> x IS NULL)) THEN NULL
            ELSE GREATEST(CASE
                WHEN list_bool_or(list_apply(ARRAY[CASE
                    WHEN list_bool_or(list_apply(ARRAY[9, 3], x -> x IS NULL)) THEN NULL
                    ELSE GREATEST(9, 3)
                END, 3], x -> x IS NULL)) THEN NULL
                ELSE GREATEST(CASE
                    WHEN list_bool_or(list_apply(ARRAY[9, 3], x -> x IS NULL)) THEN NULL
                    ELSE GREATEST(9, 3)
                END, 3)
            END, 3)
        END AS "U"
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
