"""The source entries: configuration objects built on real DuckDB, the Redis
and HTTP calls against stand-in functions on DuckDB and DataFusion."""

import json

import pyarrow as pa
import pytest
from catalogue_support import Sql, render, template_of
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.olvex import source
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED
from velmora._engine.shared.enums import DataTypeEnum as T, RestrictionEnum as R

SCALAR = [T.BIGINT, T.DOUBLE, T.DECIMAL, T.VARCHAR, T.BOOLEAN, T.DATE, T.JSON, T.ROW]


def config_object(builder, **args):
    sql = render(builder(), "duckdb", **args)
    (value,) = duckdb_rows(f"SELECT {sql}")[0]
    return json.loads(value)


def test_display_source_sql():
    text = source.display_source_sql("SOURCE_JDBC", ["dsn", "timeout", "tables"])
    assert " ".join(text.split()) == (
        "json_object( 'function', 'SOURCE_JDBC' {% for param in ['dsn', 'timeout', 'tables']%} "
        "{% if ne(p(param)) %}, '{{ param }}', {{ jexpr(p(param)) }}{% endif %} {% endfor %} )"
    )
    assert source.connexion_jdbc_function().templates[source.LanguageEnum.SQL].source == text


def test_connection_objects_hold_the_given_settings_in_position_order():
    assert config_object(source.connexion_jdbc_function, dsn=Sql.text("postgresql://db/x")) == {
        "function": "SOURCE_JDBC",
        "dsn": "postgresql://db/x",
    }
    # Properties come in position order whatever order the user wrote them in.
    jdbc = config_object(
        source.connexion_jdbc_function,
        tables=Sql("['a', 'b']"),
        timeout=Sql("1.5"),
        dsn=Sql.text("mysql://h/d"),
    )
    assert list(jdbc) == ["function", "dsn", "timeout", "tables"] and jdbc["tables"] == ["a", "b"]
    redis = config_object(
        source.source_redis_function,
        key_patterns=Sql("['user:*']"),
        timeout=Sql.text("5s"),
        uri=Sql.text("redis://localhost:6379"),
    )
    assert list(redis) == ["function", "uri", "timeout", "key_patterns"]
    http = config_object(
        source.source_http_function,
        path=Sql.text("/v1/score"),
        method=Sql.text("POST"),
        uri=Sql.text("https://api.example.com"),
        headers=Sql("{'accept': 'application/json'}"),
    )
    assert list(http) == ["function", "uri", "method", "path", "headers"]
    assert http["headers"] == {"accept": "application/json"}


def test_external_redis_calls_the_engines_function_with_the_source_name(duckdb_con):
    config = source.external_redis_function()
    two = render(config, "duckdb", source=Sql.feature("RS"), key=Sql.text("k"))
    three = render(config, "duckdb", source=Sql.feature("RS"), key=Sql.text("k"), field=Sql.text("f"))
    assert " ".join(two.split()) == "EXTERNAL_REDIS('RS', 'k')"
    assert " ".join(three.split()) == "EXTERNAL_REDIS('RS', 'k', 'f')"
    # DuckDB stands in for the executing engine's function with a macro.
    duckdb_con.execute("CREATE MACRO EXTERNAL_REDIS(s, k) AS s || '|' || k, (s, k, f) AS s || '|' || k || '|' || f")
    assert duckdb_rows(f"SELECT {three}", duckdb_con) == [("RS|k|f",)]
    assert duckdb_rows(f"SELECT {two}", duckdb_con) == [("RS|k",)]
    # A source name with a quote stays one literal.
    quoted = render(config, "duckdb", source=Sql.feature("R'S"), key=Sql.text("k"))
    assert duckdb_rows(f"SELECT {quoted}", duckdb_con) == [("R'S|k",)]
    bigquery = render(config, "bigquery", source=Sql.feature("R'S"), key=Sql.text("k"))
    assert "'R\\'S'" in bigquery
    parse_sql(f"SELECT {bigquery}", "bigquery")
    parse_sql(f"SELECT {three}", "trino")


def test_external_http_request_parts_in_fixed_order(duckdb_con):
    config = source.external_http_function()
    bare = render(config, "duckdb", source=Sql.feature("HS"))
    assert " ".join(bare.split()) == "EXTERNAL_HTTP( 'HS' )"
    args = dict(source=Sql.feature("HS"), body=Sql("{'x': '1'}"), method=Sql.text("POST"))
    duck = render(config, "duckdb", **args)
    assert duck.index("'method'") < duck.index("'body'")
    duckdb_con.execute(
        "CREATE MACRO EXTERNAL_HTTP(s) AS json_object('source', s), (s, r) AS json_object('source', s, 'request', r)"
    )
    assert duckdb_rows(f"SELECT {bare}", duckdb_con) == [('{"source":"HS"}',)]
    (value,) = duckdb_rows(f"SELECT {duck}", duckdb_con)[0]
    assert json.loads(value) == {"source": "HS", "request": {"method": "POST", "body": {"x": "1"}}}

    fusion = render(config, "datafusion", source=Sql.feature("HS"), body=Sql("named_struct('x', '1')"),
                    method=Sql.text("POST"))  # fmt: skip
    assert "named_struct( 'method', 'POST', 'body', named_struct('x', '1') )" in " ".join(fusion.split())
    from datafusion import SessionContext, udf

    seen = []

    def external_http(sources, requests):
        seen.extend(zip(sources.to_pylist(), requests.to_pylist()))
        return pa.array(["{}"] * len(sources))

    request_type = pa.struct([("method", pa.string()), ("body", pa.struct([("x", pa.string())]))])
    ctx = SessionContext()
    ctx.register_udf(udf(external_http, [pa.string(), request_type], pa.string(), "immutable", "external_http"))
    assert datafusion_rows(f"SELECT {fusion}", ctx) == [("{}",)]
    assert seen == [("HS", {"method": "POST", "body": {"x": "1"}})]
    parse_sql(f"SELECT {render(config, 'trino', **dict(args, body=Sql('ROW(1)')))}", "trino")
    parse_sql(f"SELECT {render(config, 'bigquery', **dict(args, body=Sql('STRUCT(1 AS x)')))}", "bigquery")


def test_declarations_of_the_source_module():
    sql_extract, view_extract = source.external_sql_function(), source.external_jdbc_function()
    assert list(sql_extract.signatures) == [(T.SQLSOURCE, T.SQLCOLUMN, T.TYPE, t) for t in SCALAR]
    assert list(view_extract.signatures) == [(T.VIEWSOURCE, T.SQLCOLUMN, T.TYPE, t) for t in SCALAR]
    assert len(source.source_redis_function().signatures) == 24
    assert len(source.source_http_function().signatures) == 96
    assert len(source.external_http_function().signatures) == 96
    assert source.external_http_function().restrictions == []
    assert source.external_view_unified_function().restrictions == [R.ONLINE]
    assert source.external_sql_unified_function().positions == ["query", "on_condition", "type", "source_table"]
    for builder in (source.external_with_bindings_function, source.external_table_function,
                    source.external_sql_function, source.external_jdbc_function):  # fmt: skip
        assert template_of(builder(), "duckdb") is NOT_SUPPORTED
    with_bindings = source.external_with_bindings_function()
    assert not with_bindings.has_operator_form and with_bindings.formatting_function is None
    # Factory products: each builder call makes its own, equal to the last.
    first, second = source.source_redis_function(), source.source_redis_function()
    assert first.formatting_function == second.formatting_function
    assert first.formatting_function is not second.formatting_function


@pytest.mark.parametrize(
    "builder",
    [
        source.connexion_jdbc_function,
        source.source_redis_function,
        source.source_http_function,
        source.external_sql_unified_function,
        source.source_sql_function,
        source.external_view_unified_function,
        source.source_jdbc_function,
    ],
)
def test_every_json_object_template_runs_on_duckdb_with_all_or_one_position(builder):
    config = builder()
    every = config_object(builder, **{name: Sql.text(f"<{name}>") for name in config.positions})
    assert every == {"function": config.name, **{name: f"<{name}>" for name in config.positions}}
    last = config.positions[-1]
    assert config_object(builder, **{last: Sql("1")}) == {"function": config.name, last: 1}
    for dialect in ("trino", "bigquery"):
        parse_sql("SELECT " + render(config, dialect, **{last: Sql("1")}), dialect)
