-- The same answers, computed over the unnested rows.
WITH t(id, items) AS (
    VALUES (1, [{'sku': 'b', 'qty': 2}, {'sku': 'a', 'qty': 3}, {'sku': 'b', 'qty': 1}]::STRUCT(sku VARCHAR, qty BIGINT)[]),
        (2, []::STRUCT(sku VARCHAR, qty BIGINT)[]), (3, NULL::STRUCT(sku VARCHAR, qty BIGINT)[]),
        (4, [{'sku': NULL, 'qty': 1}, {'sku': 'c', 'qty': NULL}]::STRUCT(sku VARCHAR, qty BIGINT)[])
),
e AS (SELECT id, unnest(items) AS r, generate_subscripts(items, 1) AS pos FROM t)
SELECT t.id,
    CASE WHEN t.items IS NOT NULL THEN (SELECT count(*) FROM e WHERE e.id = t.id) END AS n_items,
    CASE WHEN t.items IS NOT NULL THEN coalesce(
        (SELECT list(DISTINCT r.sku ORDER BY r.sku) FILTER (WHERE r.sku IS NOT NULL) FROM e WHERE e.id = t.id), [])
    END AS skus,
    (SELECT sum(r.qty) FROM e WHERE e.id = t.id) AS qty,
    (SELECT r.sku FROM e WHERE e.id = t.id AND pos = 1) AS first_sku,
    (SELECT r.sku FROM e WHERE e.id = t.id ORDER BY pos DESC LIMIT 1) AS last_sku,
    CASE WHEN t.items IS NOT NULL THEN EXISTS (SELECT 1 FROM e WHERE e.id = t.id AND r.sku = 'b') END AS has_b
FROM t
ORDER BY t.id
