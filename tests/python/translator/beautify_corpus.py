"""Queries in the shape the engine writes them (reference comments, WITH chains
of CTEs named CTE_<hash>_<layer>, template white space) and the constructs that
a layout could break: literals holding keywords, quotes and comment markers,
quoted names, adjacent literals, comments, nested brackets.

DUCKDB queries read the tables of `FIXTURE_SQL` (and `registry`, a SQLite file
attached through the scanner); DATAFUSION queries need no table; TRINO and
BIGQUERY queries are only parsed.
"""

FIXTURE_SQL = """
CREATE TABLE orders AS SELECT * FROM (VALUES
    (1, 'c1', 10.5, DATE '2024-01-02', ['a', 'b']),
    (2, 'c1', 20.0, DATE '2024-01-03', []),
    (3, 'c2', NULL, DATE '2024-02-01', ['c']),
    (4, 'c3', 7.25, DATE '2024-02-10', NULL)
) AS t(order_id, customer_id, amount, ds, tags);
CREATE TABLE customers AS SELECT * FROM (VALUES
    ('c1', 'Ann O''Brien', 'FR'),
    ('c2', 'Bob -- not a comment', 'DE'),
    ('c3', 'Eve /* not a comment */', NULL)
) AS t(customer_id, name, country);
"""

DUCKDB = {
    "generated layers": """
/* START_OF_QUERY reference: default */
WITH
    CTE_4KD9QZ2A_0 AS (
        SELECT
            order_id AS "LOCAL.ORDER_ID",
            customer_id AS "LOCAL.CUSTOMER",   amount AS "VL.sales.amount",

            ds AS "VL.sales.ds", tags AS "VL.sales/tags"
        FROM orders
    ),
    CTE_4KD9QZ2A_1 AS (
            SELECT
            *,
                CASE WHEN "VL.sales.amount" IS NULL THEN 'none -- SELECT'
                     WHEN "VL.sales.amount" > 15 THEN 'big ''one'''
                     ELSE '/* small */' END AS "LOCAL.SIZE",
            CAST("VL.sales.amount" AS DECIMAL(10, 2)) AS "LOCAL.AMOUNT_DEC",
            len("VL.sales/tags") AS "LOCAL.N_TAGS",
            SUM("VL.sales.amount") OVER (PARTITION BY "LOCAL.CUSTOMER" ORDER BY "VL.sales.ds"
                ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS "LOCAL.RUNNING"
            FROM CTE_4KD9QZ2A_0
    ), 
CTE_4KD9QZ2A_2 AS (SELECT *, ROW("LOCAL.SIZE", "LOCAL.N_TAGS") AS "LOCAL.ROW", {'k': "LOCAL.ORDER_ID", 'v': 'a:b@c#d'} AS "LOCAL.STRUCT"
    FROM CTE_4KD9QZ2A_1 WHERE "VL.sales.ds" >= DATE '2024-01-01'
    AND "LOCAL.CUSTOMER" IN (SELECT customer_id FROM customers WHERE country IS NOT NULL))

/*
reference = default [final layer=3]
CteTypeEnum.FINAL
*/

SELECT
    "LOCAL.ORDER_ID", "LOCAL.SIZE", "LOCAL.AMOUNT_DEC", "LOCAL.RUNNING", "LOCAL.ROW", "LOCAL.STRUCT"
FROM CTE_4KD9QZ2A_2
ORDER BY
    "LOCAL.ORDER_ID"
     DESC
     NULLS LAST
    
LIMIT 10

OFFSET 0
/* END_OF_QUERY reference: default */
""",
    "adjacent literals join across a line break": """
SELECT 'first part '
'second part' AS joined, 'x' || '
  indented  text  ' AS multi
""",
    "escape and dollar strings": r"""
SELECT E'it\'s   a\ttab' AS e, $$ dollar 'quoted'   text $$ AS d, $tag$ with $$ inside   $tag$ AS t,
    'back\slash   kept' AS b
""",
    # A carriage return ends a line comment, and the literal after it
    # continues the one before it.
    "line comment ended by a carriage return": "SELECT 'a' -- it's\r'\n   x   ' AS v, 2 AS w",
    "dollar tag with a non-ASCII letter": "SELECT $é$ a   b $é$ AS v, $_1$ c   d $_1$ AS w",
    "nested comments and comment markers": """
SELECT 1 /* outer /* inner 'quote */ still comment */ AS a, -- it's a comment with 'quote
    2 AS "b -- c", '-- literal' AS "/* d */"
""",
    "joins and unnest": """
SELECT o.order_id, c.name, t.tag
FROM orders o LEFT OUTER JOIN customers c ON o.customer_id = c.customer_id
CROSS JOIN UNNEST(CASE WHEN len(o.tags) = 0 THEN ['none'] ELSE o.tags END) AS t(tag)
LEFT JOIN LATERAL (SELECT max(amount) AS m FROM orders i WHERE i.customer_id = o.customer_id) AS l ON TRUE
ORDER BY o.order_id, t.tag
""",
    "set operations and values": """
SELECT * FROM (VALUES (1, 'a b'), (2, 'c,d')) AS v(x, y)
UNION ALL SELECT 3, 'e
f' EXCEPT SELECT 2, 'c,d'
ORDER BY 1
""",
    "aggregates, having, qualify": """
SELECT customer_id, count(*) AS n, list(order_id ORDER BY order_id DESC) AS ids,
  sum(amount) FILTER (WHERE amount > 8) AS big,
  row_number() OVER (ORDER BY customer_id) AS rn
FROM orders GROUP BY customer_id HAVING count(*) >= 1 QUALIFY rn <= 2 ORDER BY customer_id
""",
    "lambdas, lists, structs, json": """
SELECT list_transform([1, 2, 3], x -> x * 2) AS doubled, [x + 1 FOR x IN [1, 2] IF x > 1] AS comp,
    struct_pack(a := 1, "b c" := 'd') AS s, '{"a": {"b": "x y"}}'::JSON->'a'->>'b' AS j,
    map([1], ['one']) AS m, ARRAY[ARRAY[1, 2], ARRAY[]] AS nested, (1, 'two')::STRUCT(a INT, b VARCHAR) AS st
""",
    "keywords as names": """
SELECT "select", "from", "where"."order" FROM (SELECT 1 AS "select", 2 AS "from", 3 AS "order") AS "where"
""",
    "intervals and casts": """
SELECT INTERVAL '0 years 0 months 1 days 0:30:0.0' AS a,
    INTERVAL '0 years 0 months 0 days 0 hours 0 minutes 90 seconds 0 milliseconds 0 microseconds' AS b,
    TRY_CAST('x' AS INTEGER) AS c, CAST(ROUND(1.234, 2) AS DECIMAL(10, 2)) AS d, DOUBLE '-inf' AS e
""",
    "scalar subqueries and exists": """
SELECT order_id, (SELECT name FROM customers c WHERE c.customer_id = o.customer_id) AS name,
EXISTS (SELECT 1 FROM customers c WHERE c.customer_id = o.customer_id AND c.country = 'FR') AS fr
FROM orders AS o WHERE NOT EXISTS(SELECT 1 FROM customers WHERE name = 'nobody') ORDER BY 1
""",
    "sqlite registry": """
SELECT name, function FROM registry.features WHERE name LIKE 'VL.%' ORDER BY name
""",
    "deep brackets": "SELECT " + "(" * 60 + "1 + 2" + ")" * 60 + " AS deep, " + "abs(" * 40 + "-3" + ")" * 40 + " AS f",
    "two statements": """
SELECT 1 AS a; SELECT 'b;c' AS b;
""",
}

DATAFUSION = {
    "generated layers": """
WITH CTE_0 AS (SELECT 1 AS "VL.a", 'it''s -- x' AS "VL.b/c", ARRAY[1, 2] AS "arr"),
  CTE_1 AS (SELECT *, CASE WHEN "VL.a" = 1 THEN 'one' ELSE '/* other */' END AS "k" FROM CTE_0)
SELECT "VL.a", "VL.b/c", "k", "arr" FROM CTE_1 WHERE "VL.a" IN (SELECT 1 UNION ALL SELECT 2) ORDER BY "VL.a"
""",
    "dollar tag starting with a digit": "SELECT $1$ a   b $1$ AS v,   2 AS w",
    # A carriage return does not end a line comment here.
    "line comment past a carriage return": "SELECT 1 AS v -- c\r'\n, '  x  ' AS w",
    "intervals and typed literals": """
SELECT INTERVAL '1 DAYS 30 MINUTES' AS i, DOUBLE '1.5' AS d, INTEGER '7' AS n, '{"a": 1}' AS j,
    ROW(1, 'x') AS r, DATE '2024-01-02' AS dt
""",
}

TRINO = {
    "layers": """
WITH CTE_0 AS (SELECT 1 AS "VL.a", 'it''s' AS "b"), CTE_1 AS (SELECT *, (
    INTERVAL '1-2' YEAR TO MONTH
    + INTERVAL '1 0:30:0.0' DAY TO SECOND
) AS "i", transform(ARRAY[1, 2], x -> x + 1) AS "t" FROM CTE_0 CROSS JOIN UNNEST (ARRAY[1]) WITH ORDINALITY AS u(v, n))
SELECT "VL.a", "i" FROM CTE_1 WHERE "b" LIKE '%s -- x' ORDER BY 1 DESC NULLS LAST LIMIT 5
""",
}

BIGQUERY = {
    "layers": r"""
# a BigQuery line comment with 'quote
WITH CTE_0 AS (SELECT 1 AS `VL__a`, 'it\'s   a \\ b' AS `b`, """ + "'''triple 'quoted'   text'''" + r""" AS t, "double \"quoted\"" AS d),
CTE_1 AS (SELECT *, STRUCT(1 AS x, 'y' AS y) AS s, [1, 2] AS arr, (INTERVAL 1 DAY + INTERVAL '90.0' SECOND) AS i FROM CTE_0)
SELECT * EXCEPT (arr) FROM CTE_1 LEFT JOIN UNNEST([1]) AS u ON TRUE WHERE `b` != r'raw\'s' ORDER BY 1
""",
}
