/* START_OF_QUERY reference: default */

WITH
CTE_2VBD2JPZ_0 AS (
SELECT

	('100%' LIKE '100!%' ESCAPE '!') AS "A", 


	('100x' LIKE '100!%' ESCAPE '!') AS "B", 


	('100x' NOT LIKE '100!_' ESCAPE '!') AS "C", 


	('1_0' LIKE '1#_0' ESCAPE '#') AS "D", 


	('10%' LIKE '10\%' ESCAPE '\') AS "E", 


	('a!bc' LIKE 'a!!b%' ESCAPE '!') AS "F", 


	('a\bc' LIKE 'a!!b%' ESCAPE '!') AS "G", 


	('a!%' LIKE 'a!!!%' ESCAPE '!') AS "H", 


	('a!x' LIKE 'a!!!%' ESCAPE '!') AS "I", 


	('50%' LIKE '50\%' ESCAPE '\') AS "J"



)

/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/

SELECT
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"
FROM CTE_2VBD2JPZ_0




/* END_OF_QUERY reference: default */
