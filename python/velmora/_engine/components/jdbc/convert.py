"""The catalogue "vl" as a JDBC client lists it: schemas, tables and columns
of the caller's project.

A stored feature VL.SALES.ORDERS.AMOUNT is the column AMOUNT of the table
ORDERS in the schema VL__SALES: the last part of a name is the column, the
part before it the table, and the parts before that the schema, its dots
written as double underscores (a JDBC client reads a dot as a separator).
A name of fewer than three parts stands in no table. The features come from
the request's DuckDB connection, which holds the caller's project's registry
rows.

Each listing answers a pair (None, rows), each row a list of texts in the
order of the listing's columns; `entities_to_entities_dict` turns the rows
into maps keyed by the column names.
"""

from __future__ import annotations

CATALOG = "vl"
TABLE_TYPE = "TABLE"

# java.sql.Types of the engine's type names; any other type is OTHER.
_TYPE_CODES = {
    "TINYINT": -6,
    "SMALLINT": 5,
    "INT": 4,
    "INTEGER": 4,
    "BIGINT": -5,
    "FLOAT": 6,
    "DOUBLE": 8,
    "DECIMAL": 3,
    "VARCHAR": 12,
    "BOOLEAN": 16,
    "DATE": 91,
    "TIMESTAMP": 93,
    "ARRAY": 2003,
    "ROW": 2002,
}
_OTHER = 1111


def _features(project_id):
    """(name, type text) of every stored feature of the project, by name."""
    from velmora._engine.components.actions.utils import get_registry_db_prefix, setup_duckdb_connection

    prefix = get_registry_db_prefix()
    rows = setup_duckdb_connection().execute(
        f"SELECT f.name, fc.datatype FROM {prefix}.FEATURES f "
        f"LEFT JOIN {prefix}.FEATURES_COMPUTED fc ON fc.id = f.id AND fc.project_id = f.project_id "
        "WHERE f.project_id = ? ORDER BY f.name",
        [project_id],
    ).fetchall()
    return [(str(name), None if datatype is None else str(datatype)) for name, datatype in rows]


def _placed(project_id):
    """(schema, table, column, type text) of each feature that stands in a table."""
    for name, datatype in _features(project_id):
        parts = name.split(".")
        if len(parts) >= 3:
            yield ".".join(parts[:-2]), parts[-2], parts[-1], datatype


def _jdbc(namespace):
    return namespace.replace(".", "__")


def type_code(datatype):
    """The java.sql.Types code of a type text (ARRAY<...> and DECIMAL(p, s) by their head)."""
    if not datatype:
        return _OTHER
    head = datatype.upper().split("<", 1)[0].split("(", 1)[0].strip()
    return _TYPE_CODES.get(head, _OTHER)


def get_schemas(language, project_id):
    schemas = sorted({schema for schema, _, _, _ in _placed(project_id)})
    return None, [[_jdbc(schema), CATALOG] for schema in schemas]


def get_tables_by_schema(language, project_id, schema):
    tables = sorted({table for s, table, _, _ in _placed(project_id) if s == schema})
    return None, [[CATALOG, _jdbc(schema), table, TABLE_TYPE] for table in tables]


def get_columns_by_table(language, project_id, schema, table):
    return None, [
        [CATALOG, _jdbc(schema), table, column, str(type_code(datatype)), datatype or ""]
        for s, t, column, datatype in _placed(project_id)
        if s == schema and t == table
    ]


def entities_to_entities_dict(rows, columns):
    names = [column[0] for column in columns]
    return [dict(zip(names, row)) for row in rows]
