-- The same answers, computed over the unnested inner arrays and elements.
WITH t(id, nested) AS (
    VALUES (1, [[1, 2], [3]]::BIGINT[][]), (2, []::BIGINT[][]), (3, NULL::BIGINT[][]),
        (4, [[], [4, NULL]]::BIGINT[][])
),
inner_arrays AS (SELECT id, unnest(nested) AS l, generate_subscripts(nested, 1) AS pos FROM t),
e AS (SELECT id, unnest(l) AS x FROM inner_arrays)
SELECT t.id,
    CASE WHEN t.nested IS NOT NULL THEN (SELECT count(*) FROM e WHERE e.id = t.id) END AS flat_n,
    (SELECT sum(x) FROM e WHERE e.id = t.id) AS flat_total,
    (SELECT len(l) FROM inner_arrays i WHERE i.id = t.id AND pos = 1) AS inner_n,
    (SELECT l[1] FROM inner_arrays i WHERE i.id = t.id ORDER BY pos DESC LIMIT 1) AS last_inner_first
FROM t
ORDER BY t.id
