/* START_OF_QUERY reference: default */
WITH
CTE_BGW3Q4FC_0 AS (
    SELECT CASE
        WHEN DOUBLE '105.0' IS NULL OR DOUBLE '0.0' IS NULL OR DOUBLE '100.0' IS NULL OR 10 IS NULL THEN NULL
        WHEN 10 <= 0 THEN error('WIDTH_BUCKET: the bucket count must be positive')
        WHEN DOUBLE '0.0' = DOUBLE '100.0' THEN error('WIDTH_BUCKET: the bounds must differ')
        WHEN DOUBLE '0.0' < DOUBLE '100.0' THEN CASE
            WHEN DOUBLE '105.0' < DOUBLE '0.0' THEN 0
            WHEN DOUBLE '105.0' >= DOUBLE '100.0' THEN 10 + 1
            ELSE CAST(FLOOR((DOUBLE '105.0' - DOUBLE '0.0') * 10 / (DOUBLE '100.0' - DOUBLE '0.0')) AS BIGINT) + 1
        END
        ELSE CASE
            WHEN DOUBLE '105.0' > DOUBLE '0.0' THEN 0
            WHEN DOUBLE '105.0' <= DOUBLE '100.0' THEN 10 + 1
            ELSE CAST(FLOOR((DOUBLE '0.0' - DOUBLE '105.0') * 10 / (DOUBLE '0.0' - DOUBLE '100.0')) AS BIGINT) + 1
        END
    END AS "ABOVE",
        CASE
            WHEN DOUBLE '-5.0' IS NULL OR DOUBLE '0.0' IS NULL OR DOUBLE '100.0' IS NULL OR 10 IS NULL THEN NULL
            WHEN 10 <= 0 THEN error('WIDTH_BUCKET: the bucket count must be positive')
            WHEN DOUBLE '0.0' = DOUBLE '100.0' THEN error('WIDTH_BUCKET: the bounds must differ')
            WHEN DOUBLE '0.0' < DOUBLE '100.0' THEN CASE
                WHEN DOUBLE '-5.0' < DOUBLE '0.0' THEN 0
                WHEN DOUBLE '-5.0' >= DOUBLE '100.0' THEN 10 + 1
                ELSE CAST(FLOOR((DOUBLE '-5.0' - DOUBLE '0.0') * 10 / (DOUBLE '100.0' - DOUBLE '0.0')) AS BIGINT) + 1
            END
            ELSE CASE
                WHEN DOUBLE '-5.0' > DOUBLE '0.0' THEN 0
                WHEN DOUBLE '-5.0' <= DOUBLE '100.0' THEN 10 + 1
                ELSE CAST(FLOOR((DOUBLE '0.0' - DOUBLE '-5.0') * 10 / (DOUBLE '0.0' - DOUBLE '100.0')) AS BIGINT) + 1
            END
        END AS "BELOW",
        CASE
            WHEN DOUBLE '25.0' IS NULL THEN NULL
            ELSE CAST(len(list_filter(
                CAST(ARRAY[DOUBLE '10.0', DOUBLE '20.0', DOUBLE '30.0', DOUBLE '40.0'] AS DOUBLE[]), lambda __vl_bound: __vl_bound <= DOUBLE '25.0')) AS BIGINT)
        END AS "BY_BOUNDS",
        CASE
            WHEN DOUBLE '55.0' IS NULL OR DOUBLE '0.0' IS NULL OR DOUBLE '100.0' IS NULL OR 10 IS NULL THEN NULL
            WHEN 10 <= 0 THEN error('WIDTH_BUCKET: the bucket count must be positive')
            WHEN DOUBLE '0.0' = DOUBLE '100.0' THEN error('WIDTH_BUCKET: the bounds must differ')
            WHEN DOUBLE '0.0' < DOUBLE '100.0' THEN CASE
                WHEN DOUBLE '55.0' < DOUBLE '0.0' THEN 0
                WHEN DOUBLE '55.0' >= DOUBLE '100.0' THEN 10 + 1
                ELSE CAST(FLOOR((DOUBLE '55.0' - DOUBLE '0.0') * 10 / (DOUBLE '100.0' - DOUBLE '0.0')) AS BIGINT) + 1
            END
            ELSE CASE
                WHEN DOUBLE '55.0' > DOUBLE '0.0' THEN 0
                WHEN DOUBLE '55.0' <= DOUBLE '100.0' THEN 10 + 1
                ELSE CAST(FLOOR((DOUBLE '0.0' - DOUBLE '55.0') * 10 / (DOUBLE '0.0' - DOUBLE '100.0')) AS BIGINT) + 1
            END
        END AS "INSIDE"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "BELOW",
    "INSIDE",
    "ABOVE",
    "BY_BOUNDS"
FROM CTE_BGW3Q4FC_0
/* END_OF_QUERY reference: default */
