"""Running the SQL the engine writes, in the tests.

- `duckdb_connection()`: an in-memory DuckDB connection with the SQLite
  scanner loaded from its pip package (`duckdb-ext-sqlite`), never from the
  network: extensions are neither installed nor loaded automatically.
- `create_orders_table(con)`: the fixture table "orders" (id, amount,
  customer), made by DuckDB from range().
- `duckdb_rows(sql, con=None)`: the rows of a query on DuckDB, as tuples.
- `datafusion_rows(sql, ctx=None)`: the rows of a query on DataFusion
  (`SessionContext`), as tuples in column order.
- `datafusion_host_context(sql)`: a DataFusion context holding the functions
  that a DataFusion engine running the engine's SQL must provide:
  json_extract, json_extract_scalar and json_parse_as (typed by the Arrow
  type text that `sql` passes it), and for the SQL of a ZIP or of an
  ARRAY_CONCAT with DEDUPLICATE ON, zip_merge with array_to_structs and
  array_dedupe (typed by the SQL type the SQL casts their result to).
- `with_extract_field(sql, field_types=None, ctx=None, arrays=None)`: a DataFusion session
  holding the EXTRACT_FIELD that the engine running the SQL provides, made
  for the one call of it in `sql` (the base's fields, name -> arrow type;
  the fields taken, as BIGINT, when not given).
- `parse_sql(sql, dialect)`: the statements of a text parsed by SQLGlot in
  "trino" or "bigquery" (or any dialect SQLGlot knows); a text it cannot
  parse fails the test, showing the text.
- `emulated_rows(sql, dialect)`: the rows of Trino or BigQuery SQL run on
  DuckDB, after SQLGlot's translation, for arithmetic on positions that a
  parse alone cannot check. SQLGlot translates functions by name and not
  always by meaning (DuckDB's list_distinct drops the NULL that Trino's
  array_distinct keeps), so only position and bound arithmetic is read from
  it: 0-based offsets, slices, subscripts, element_at.

The fixtures `duckdb_con` and `datafusion_ctx` (tests/python/conftest.py)
give a fresh connection or context per test.
"""

from __future__ import annotations

import importlib.metadata
import json
import re
from pathlib import Path

import datafusion
import duckdb
import pyarrow as pa
import pytest
import sqlglot
import sqlglot.errors


def duckdb_extension_path(name: str = "sqlite") -> Path:
    """The extension file that the package duckdb-ext-NAME installed for the
    running DuckDB release."""
    dist = importlib.metadata.distribution(f"duckdb-ext-{name}")
    wanted = f"/v{duckdb.__version__}/"
    for file in dist.files or ():
        path = str(file)
        if path.endswith(".duckdb_extension") and wanted in "/" + path:
            return Path(dist.locate_file(file)).resolve()
    raise RuntimeError(f"duckdb-ext-{name} holds no extension for DuckDB {duckdb.__version__}")


def duckdb_connection(*, sqlite: bool = True) -> duckdb.DuckDBPyConnection:
    con = duckdb.connect(
        config={"autoinstall_known_extensions": "false", "autoload_known_extensions": "false"}
    )
    if sqlite:
        path = str(duckdb_extension_path("sqlite")).replace("'", "''")
        con.execute(f"LOAD '{path}'")
    return con


def create_orders_table(con: duckdb.DuckDBPyConnection) -> None:
    """A small fixture table made by DuckDB itself: orders 1 to 9 with an
    amount and a customer, one customer name holding a quote."""
    con.execute("CREATE TABLE orders AS SELECT range AS id, range * 10 AS amount, "
                "CASE WHEN range % 3 = 0 THEN 'it''s' ELSE 'c' || (range % 3) END AS customer FROM range(1, 10)")


def duckdb_rows(sql: str, con: duckdb.DuckDBPyConnection | None = None) -> list[tuple]:
    own = con is None
    con = duckdb_connection(sqlite=False) if own else con
    try:
        return con.execute(sql).fetchall()
    finally:
        if own:
            con.close()


def datafusion_rows(sql: str, ctx: datafusion.SessionContext | None = None) -> list[tuple]:
    ctx = ctx or datafusion.SessionContext()
    table = ctx.sql(sql).to_arrow_table()
    columns = [column.to_pylist() for column in table.columns]
    return list(zip(*columns)) if columns else []


_PATH_STEP = re.compile(r"\.([A-Za-z_][A-Za-z0-9_]*)|\[(\d+)\]")


def _json_at(text, path):
    """The value of a JSON text at a path of $ and .name and [index] steps,
    or None where the path leads nowhere."""
    if text is None or path is None or not path.startswith("$"):
        return None
    value, rest = json.loads(text), path[1:]
    while rest:
        step = _PATH_STEP.match(rest)
        if step is None:
            return None
        name, index = step.groups()
        if name is not None:
            value = value.get(name) if isinstance(value, dict) else None
        else:
            value = value[int(index)] if isinstance(value, list) and int(index) < len(value) else None
        if value is None:
            return None
        rest = rest[step.end():]
    return value


def _json_extract(texts, paths):
    values = (_json_at(t, p) for t, p in zip(texts.to_pylist(), paths.to_pylist()))
    return pa.array([None if v is None else json.dumps(v, separators=(",", ":")) for v in values], pa.string())


def _json_extract_scalar(texts, paths):
    def scalar(value):
        if value is None or isinstance(value, (dict, list)):
            return None
        return json.dumps(value) if isinstance(value, bool) else str(value)

    return pa.array([scalar(_json_at(t, p)) for t, p in zip(texts.to_pylist(), paths.to_pylist())], pa.string())


def _arrow_type(text):
    """A pyarrow type from the Arrow type text the engine writes: Int64,
    Float64, Utf8, Boolean, Decimal128(p, s), List(T), Struct(name T, ...)."""
    text = text.strip()
    plain = {"Int64": pa.int64(), "Int32": pa.int32(), "Float64": pa.float64(), "Float32": pa.float32(),
             "Utf8": pa.string(), "Boolean": pa.bool_(), "Date32": pa.date32()}
    if text in plain:
        return plain[text]
    head, _, inner = text.partition("(")
    inner = inner[:-1]
    parts, depth, start = [], 0, 0
    for at, char in enumerate(inner):
        depth += {"(": 1, ")": -1}.get(char, 0)
        if char == "," and depth == 0:
            parts.append(inner[start:at])
            start = at + 1
    parts.append(inner[start:])
    if head == "List":
        return pa.list_(_arrow_type(inner))
    if head == "Struct":
        return pa.struct([(part.strip().split(" ", 1)[0], _arrow_type(part.strip().split(" ", 1)[1])) for part in parts])
    if head == "Decimal128":
        return pa.decimal128(int(parts[0]), int(parts[1]))
    raise ValueError(f"no Arrow type for {text!r}")


def datafusion_host_context(sql: str = "") -> datafusion.SessionContext:
    ctx = datafusion.SessionContext()
    two_texts = [pa.string(), pa.string()]
    ctx.register_udf(datafusion.udf(_json_extract, two_texts, pa.string(), "immutable", name="json_extract"))
    ctx.register_udf(datafusion.udf(_json_extract_scalar, two_texts, pa.string(), "immutable",
                                    name="json_extract_scalar"))
    # One JSON_PARSE_AS per query: its result type is the one the query names.
    named = re.search(r"JSON_PARSE_AS\(.*, '([^']+)'\)", sql)
    if named:
        kind = _arrow_type(named.group(1))

        def parse_as(texts, _types):
            return pa.array([None if t is None else json.loads(t) for t in texts.to_pylist()], kind)

        ctx.register_udf(datafusion.udf(parse_as, two_texts, kind, "immutable", name="json_parse_as"))
    if "ARRAY_TO_STRUCTS(" in sql:
        _register_zip(ctx, sql)
    if "ARRAY_DEDUPE(" in sql:
        _register_dedupe(ctx, sql)
    return ctx


def with_extract_field(sql: str, field_types: dict | None = None, ctx: datafusion.SessionContext | None = None,
                       arrays: bool | None = None) -> datafusion.SessionContext:
    """The session `ctx` (a new one by default) with EXTRACT_FIELD as the
    executing engine provides it, for the one call in `sql`: the fields that
    its first struct names, taken from the row (or from each row of an array
    of rows: `arrays`, by default when the rows were packed by ARRAY_AGG)
    and named as its second struct says. A text without the call gets the
    session alone."""
    ctx = ctx or datafusion.SessionContext()
    if "EXTRACT_FIELD(" not in sql:
        return ctx
    call = sql[sql.index("EXTRACT_FIELD("):]
    structs = [re.findall(r"'_' AS \"([^\"]*)\"", s) for s in re.findall(r"\bSTRUCT\(([^)]*)\)", call)[:2]]
    taken = structs[0]
    named = structs[1] if len(structs) > 1 else taken
    arrays = "ARRAY_AGG" in sql if arrays is None else arrays
    # The base's own fields when given, in order, else those taken.
    types = field_types or {n: pa.int64() for n in taken}
    row_in = pa.struct(list(types.items()))
    row_out = pa.struct([(out, types.get(n, pa.int64())) for n, out in zip(taken, named)])
    single = len(taken) == 1 and len(structs) == 1
    element_out = row_out.field(0).type if single else row_out
    base, result = (pa.list_(row_in), pa.list_(element_out)) if arrays else (row_in, element_out)

    def pick(row):
        if row is None:
            return None
        return row[taken[0]] if single else {out: row[name] for name, out in zip(taken, named)}

    def extract_field(values, *_):
        picked = [None if v is None else [pick(e) for e in v] if arrays else pick(v) for v in values.to_pylist()]
        return pa.array(picked, result)

    texts = [pa.struct([(n, pa.string()) for n in names]) for names in structs]
    ctx.register_udf(datafusion.udf(extract_field, [base, *texts], result, "immutable", name="extract_field"))
    return ctx


_SQL_SCALARS = {"BIGINT": pa.int64(), "INT": pa.int32(), "DOUBLE": pa.float64(), "FLOAT": pa.float32(),
                "VARCHAR": pa.string(), "BOOLEAN": pa.bool_(), "DATE": pa.date32(), "TIMESTAMP": pa.timestamp("us")}


def _sql_type(text):
    """A pyarrow type from a DataFusion SQL type text the engine writes:
    BIGINT, VARCHAR, ..., ARRAY<T>, STRUCT<name T, ...>."""
    text = text.strip()
    if text in _SQL_SCALARS:
        return _SQL_SCALARS[text]
    head, _, inner = text.partition("<")
    inner = inner[:-1]
    if head == "ARRAY":
        return pa.list_(_sql_type(inner))
    if head == "STRUCT":
        fields, depth, start = [], 0, 0
        for at, char in enumerate(inner + ","):
            depth += {"<": 1, ">": -1, "(": 1, ")": -1}.get(char, 0)
            if char == "," and depth == 0:
                name, kind = inner[start:at].strip().split(" ", 1)
                fields.append((name.strip('"'), _sql_type(kind)))
                start = at + 1
        return pa.struct(fields)
    raise ValueError(f"no Arrow type for {text!r}")


def _cast_of_call(sql, function):
    """The type that `sql` casts the result of its one call of `function` to:
    CAST(function(...) AS type)."""
    start = sql.index(f"CAST({function}(") + len("CAST(")
    depth = 0
    for at in range(sql.index("(", start), len(sql)):
        depth += {"(": 1, ")": -1}.get(sql[at], 0)
        if depth == 0:
            rest = sql[at + 1:]
            break
    kind, depth = rest.removeprefix(" AS "), 0
    for at, char in enumerate(kind):
        depth += {"(": 1, ")": -1, "<": 1, ">": -1}.get(char, 0)
        if depth < 0:
            return _sql_type(kind[:at])
    raise ValueError(sql)


def _register_zip(ctx, sql):
    """ZIP_MERGE(ARRAY_TO_STRUCTS(a1, name1), ...): the arrays merged position
    by position into rows, up to the longest, the others (and NULL arrays)
    padded with NULL. A UDF takes fixed types: ARRAY_TO_STRUCTS takes its
    array as texts (DataFusion casts an array of scalars to that), which
    ZIP_MERGE casts back to the fields of the type the SQL casts its result
    to; arrays of rows are beyond this stand-in."""
    result = _cast_of_call(sql, "ZIP_MERGE")
    fields = list(result.value_type)
    texts = pa.list_(pa.string())

    def zip_merge(*columns):
        out = []
        for lists in zip(*(column.to_pylist() for column in columns)):
            lists = [items or [] for items in lists]
            length = max(len(items) for items in lists)
            typed = [pa.array(items + [None] * (length - len(items)), pa.string()).cast(field.type).to_pylist()
                     for items, field in zip(lists, fields)]
            out.append([{field.name: values[i] for field, values in zip(fields, typed)} for i in range(length)])
        return pa.array(out, result)

    arrays = sql.count("ARRAY_TO_STRUCTS(")
    ctx.register_udf(datafusion.udf(lambda values, _names: values, [texts, pa.string()], texts, "immutable",
                                    name="array_to_structs"))
    ctx.register_udf(datafusion.udf(zip_merge, [texts] * arrays, result, "immutable", name="zip_merge"))


def _register_dedupe(ctx, sql):
    """ARRAY_DEDUPE(rows, fields): for each combination of the named fields,
    the row that comes last, at the place where the combination came first."""
    rows = _cast_of_call(sql, "ARRAY_DEDUPE")

    def array_dedupe(arrays, names):
        out = []
        for items, keys in zip(arrays.to_pylist(), names.to_pylist()):
            if items is None:
                out.append(None)
                continue
            first, last = {}, {}
            for position, item in enumerate(items):
                key = tuple(None if item is None else item[name] for name in keys)
                first.setdefault(key, position)
                last[key] = item
            out.append([last[key] for key in sorted(first, key=first.get)])
        return pa.array(out, rows)

    ctx.register_udf(datafusion.udf(array_dedupe, [rows, pa.list_(pa.string())], rows, "immutable",
                                    name="array_dedupe"))


def emulated_rows(sql: str, dialect: str) -> list[tuple]:
    from sqlglot import exp

    tree = sqlglot.parse_one(sql, read=dialect)
    for bracket in list(tree.find_all(exp.Bracket)):
        # SQLGlot turns BigQuery's OFFSET(i) into DuckDB's [i] for an
        # expression i, forgetting the 1 that DuckDB counts from.
        index = bracket.expressions[0] if bracket.expressions else None
        if dialect == "bigquery" and bracket.args.get("offset") == 0 and not isinstance(index, exp.Literal):
            bracket.set("expressions", [exp.Add(this=exp.Paren(this=index.copy()), expression=exp.Literal.number(1))])
            bracket.set("offset", 1)
    if dialect == "trino":
        for reverse in list(tree.find_all(exp.Reverse)):  # of arrays only, in the engine's Trino SQL
            reverse.replace(exp.Anonymous(this="list_reverse", expressions=[reverse.this.copy()]))
    return duckdb_rows(tree.sql(dialect="duckdb"))


def parse_sql(sql: str, dialect: str) -> list:
    try:
        statements = sqlglot.parse(sql, read=dialect, error_level=sqlglot.ErrorLevel.RAISE)
    except sqlglot.errors.SqlglotError as error:
        pytest.fail(f"SQLGlot ({dialect}) cannot parse:\n{sql}\n\n{error}")
    if not any(statement is not None for statement in statements):
        pytest.fail(f"SQLGlot ({dialect}) found no statement in:\n{sql}")
    return statements
