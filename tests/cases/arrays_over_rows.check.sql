-- The same answers, computed over the unnested elements of each array.
WITH t(id, a) AS (
    VALUES (1, [3, 1, 2, 3]::BIGINT[]), (2, []::BIGINT[]), (3, NULL::BIGINT[]), (4, [NULL, 2, NULL]::BIGINT[]),
        (5, [7]::BIGINT[])
),
e AS (SELECT id, unnest(a) AS x, generate_subscripts(a, 1) AS pos FROM t)
SELECT t.id,
    CASE WHEN t.a IS NOT NULL THEN (SELECT count(*) FROM e WHERE e.id = t.id) END AS n,
    CASE WHEN t.a IS NOT NULL THEN (SELECT count(DISTINCT x) FROM e WHERE e.id = t.id) END AS distinct_n,
    (SELECT x FROM e WHERE e.id = t.id AND pos = 1) AS first,
    (SELECT x FROM e WHERE e.id = t.id ORDER BY pos DESC LIMIT 1) AS last,
    CASE WHEN t.a IS NOT NULL THEN EXISTS (SELECT 1 FROM e WHERE e.id = t.id AND x = 2) END AS has_2,
    (SELECT sum(x) FROM e WHERE e.id = t.id) AS total
FROM t
ORDER BY t.id
