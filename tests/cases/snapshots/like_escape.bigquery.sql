/* START_OF_QUERY reference: default */
WITH
CTE_2VBD2JPZ_0 AS (
    SELECT ('100%' LIKE REGEXP_REPLACE(REGEXP_REPLACE('100!%', CONCAT('(?s)[', CASE
        WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
        ELSE '!'
    END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `A`,
        ('100x' LIKE REGEXP_REPLACE(REGEXP_REPLACE('100!%', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `B`,
        ('100x' NOT LIKE REGEXP_REPLACE(REGEXP_REPLACE('100!_', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `C`,
        ('1_0' LIKE REGEXP_REPLACE(REGEXP_REPLACE('1#_0', CONCAT('(?s)[', CASE
            WHEN '#' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '#')
            ELSE '#'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `D`,
        ('10%' LIKE '10\\%') AS `E`,
        ('a!bc' LIKE REGEXP_REPLACE(REGEXP_REPLACE('a!!b%', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `F`,
        ('a\\bc' LIKE REGEXP_REPLACE(REGEXP_REPLACE('a!!b%', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `G`,
        ('a!%' LIKE REGEXP_REPLACE(REGEXP_REPLACE('a!!!%', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `H`,
        ('a!x' LIKE REGEXP_REPLACE(REGEXP_REPLACE('a!!!%', CONCAT('(?s)[', CASE
            WHEN '!' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '!')
            ELSE '!'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `I`,
        ('50%' LIKE REGEXP_REPLACE(REGEXP_REPLACE('50\\%', CONCAT('(?s)[', CASE
            WHEN '\\' IN ('\\', ']', '[', '^', '-', '&', '~') THEN CONCAT('\\', '\\')
            ELSE '\\'
        END, '](.)|(\\\\)'), '\\\\\\1\\2'), '(?s)(\\\\[%_\\\\])|\\\\(.)', '\\1\\2')) AS `J`
)
/*
reference = default [final layer=1]
CteTypeEnum.FINAL
*/
SELECT `A`,
    `B`,
    `C`,
    `D`,
    `E`,
    `F`,
    `G`,
    `H`,
    `I`,
    `J`
FROM CTE_2VBD2JPZ_0
/* END_OF_QUERY reference: default */
