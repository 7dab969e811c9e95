/* START_OF_QUERY reference: default */

WITH
CTE_9ZXT8YA4_0 AS (
SELECT

	('100%' LIKE REPLACE(REPLACE('100!%', '\', '\\'), '!', '\') ESCAPE '\') AS "A", 


	('100x' LIKE REPLACE(REPLACE('100!%', '\', '\\'), '!', '\') ESCAPE '\') AS "B", 


	('100x' NOT LIKE REPLACE(REPLACE('100!_', '\', '\\'), '!', '\') ESCAPE '\') AS "C", 


	('1_0' LIKE REPLACE(REPLACE('1#_0', '\', '\\'), '#', '\') ESCAPE '\') AS "D", 


	('10%' LIKE '10\%' ESCAPE '\') AS "E"



)

/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/

SELECT
    "A", "B", "C", "D", "E"
FROM CTE_9ZXT8YA4_0




/* END_OF_QUERY reference: default */
