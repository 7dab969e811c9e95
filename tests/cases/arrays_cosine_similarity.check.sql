-- The same answers, from the sums over the paired elements.
WITH t(id, u, v) AS (
    VALUES (1, [1, 0]::DOUBLE[], [1, 1]::DOUBLE[]), (2, [3, 4]::DOUBLE[], [4, 3]::DOUBLE[]),
        (3, [1, -2, 2]::DOUBLE[], [-1, 2, -2]::DOUBLE[]), (4, [1, 2]::DOUBLE[], [0, 0]::DOUBLE[]),
        (5, NULL::DOUBLE[], [1, 2]::DOUBLE[])
),
p AS (SELECT id, unnest(u) AS x, unnest(v) AS y FROM t)
SELECT t.id,
    (SELECT sum(x * y) / nullif(sqrt(sum(x * x)) * sqrt(sum(y * y)), 0) FROM p WHERE p.id = t.id) AS similarity
FROM t
ORDER BY t.id
