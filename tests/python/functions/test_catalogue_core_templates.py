"""The templates of sql.core, sql.constant and sql.metaprogramming on real engines."""

import pytest
from catalogue_support import Sql, render, template_of
from sql_support import datafusion_rows, duckdb_rows, parse_sql

from velmora._engine.components.translator.functions.sql import constant, core, metaprogramming
from velmora._engine.datamodel.functions.function import NOT_SUPPORTED
from velmora._engine.shared.enums import LanguageEnum as L

DIALECTS = ["duckdb", "trino", "bigquery", "datafusion"]


def run_everywhere(sql, expected):
    assert duckdb_rows(f"SELECT {sql}") == [expected]
    assert datafusion_rows(f"SELECT {sql}") == [expected]
    for dialect in ("trino", "bigquery"):
        parse_sql(f"SELECT {sql}", dialect)


@pytest.mark.parametrize("dialect", DIALECTS)
def test_version_value_and_alias_render_what_they_are_given(dialect):
    assert render(core.current_timestamp_function(), dialect) == "'?.?.?'"
    assert render(core.value_function(), dialect, value=Sql("1")) == "1"
    assert render(core.alias_function(), dialect, feature=Sql.feature("F")) == '"F"'
    run_everywhere(render(core.current_timestamp_function(), dialect), ("?.?.?",))


@pytest.mark.parametrize("dialect", DIALECTS)
def test_random_passes_its_bounds_on(dialect):
    config = constant.infinity_function()
    assert render(config, dialect) == "RANDOM()"
    assert render(config, dialect, bound1=Sql("a"), bound2=Sql("b")) == "RANDOM(a, b)"
    sql = render(config, dialect)
    (value,) = duckdb_rows(f"SELECT {sql}")[0]
    assert 0.0 <= value < 1.0
    (value,) = datafusion_rows(f"SELECT {sql}")[0]
    assert 0.0 <= value < 1.0
    parse_sql(f"SELECT {sql}", "trino")


def test_entries_that_are_never_rendered():
    for builder in (
        core.entity_function, core.input_function, core.input_transform_l_function,
        core.input_parameter_function, core.udf_function, core.variant_function, core.macro_function,
        core.potential_macro_function, core.prepared_statement_function, core.external_sql_function,
    ):  # fmt: skip
        assert builder().templates == {L.SQL: None}
    for builder in (metaprogramming.at_literal_function, metaprogramming.const_definition_function):
        config = builder()
        assert config.templates == {L.SQL: NOT_SUPPORTED}
        assert template_of(config, "duckdb") is NOT_SUPPORTED
