/* START_OF_QUERY reference: default */
WITH
CTE_W5PFU69S_0 AS (
    SELECT 9223372036854775807 AS "HI",
        -9223372036854775808 AS "LO",
        make_array(-9223372036854775807, 9223372036854775806) AS "NEAR"
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT "LO",
    "HI",
    "NEAR"
FROM CTE_W5PFU69S_0
/* END_OF_QUERY reference: default */
