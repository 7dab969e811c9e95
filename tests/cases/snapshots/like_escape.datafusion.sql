/* START_OF_QUERY reference: default */

WITH
CTE_2VBD2JPZ_0 AS (
SELECT

	('100%' LIKE regexp_replace('100!%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "A", 


	('100x' LIKE regexp_replace('100!%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "B", 


	('100x' NOT LIKE regexp_replace('100!_', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "C", 


	('1_0' LIKE regexp_replace('1#_0', '(?s)[' || CASE WHEN '#' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '#' ELSE '#' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "D", 


	('10%' LIKE '10\%' ESCAPE '\') AS "E", 


	('a!bc' LIKE regexp_replace('a!!b%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "F", 


	('a\bc' LIKE regexp_replace('a!!b%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "G", 


	('a!%' LIKE regexp_replace('a!!!%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "H", 


	('a!x' LIKE regexp_replace('a!!!%', '(?s)[' || CASE WHEN '!' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '!' ELSE '!' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "I", 


	('50%' LIKE regexp_replace('50\%', '(?s)[' || CASE WHEN '\' IN ('\', ']', '[', '^', '-', '&', '~') THEN '\' || '\' ELSE '\' END || '](.)|(\\)', '\\\1\2', 'g') ESCAPE '\') AS "J"



)

/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/

SELECT
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"
FROM CTE_2VBD2JPZ_0




/* END_OF_QUERY reference: default */
