"""The comparison, conversion, conditional and logical catalogue modules:
what each registers, in which order, and the declarations that the query
writer, type inference and the formatter read."""

import pytest

from catalogue_support import recorded_import
from velmora._engine.datamodel.functions.metadata import Tag
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import EvaluationModeEnum as M
from velmora._engine.shared.enums import InferenceModeEnum as I
from velmora._engine.shared.enums import LanguageEnum as L

def entries(module, monkeypatch):
    _, recorder = recorded_import(monkeypatch, module)
    return {config.name: config for _, config in recorder.builders}


def test_comparison_declarations(monkeypatch):
    c = entries("sql.comparison", monkeypatch)
    # Only >= declares the table of ordered types, and no inference mode.
    ge = c["GREATER_THAN_OR_EQUALS"]
    keys = list(ge.signatures)
    assert len(keys) == 20 and keys[:2] == [(T.BIGINT, T.BIGINT, T.BIGINT, T.BOOLEAN), (T.BIGINT, T.BIGINT, T.EMPTY, T.BOOLEAN)]
    assert keys[-1] == (T.ROW, T.ROW, T.EMPTY, T.BOOLEAN)
    assert ge.inference_mode != I.DYNAMIC and ge.inference_mode != I.STATIC
    for name in ("LESS_THAN", "GREATER_THAN", "LESS_THAN_OR_EQUALS", "EQUALS", "NOT_EQUALS"):
        assert not c[name].signatures and c[name].inference_mode == I.DYNAMIC
        assert c[name].positions == ["expr1", "expr2", "digits"]
    assert [c[n].doc.display_order for n in ("LESS_THAN", "LESS_THAN_OR_EQUALS", "GREATER_THAN", "GREATER_THAN_OR_EQUALS")] == [100, 200, 300, 400]
    # EQUALS has a template per dialect and none under SQL.
    assert set(c["EQUALS"].templates) == {L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION}
    assert c["DISPLAYS_AS"].aliases == ["IS_NOT_DISTINCT_FROM"]
    assert c["NOT_DISPLAYS_AS"].aliases == ["IS_DISTINCT_FROM"]
    assert c["GREATEST_FN"].evaluation_mode == [M.DYNAMIC_ARRAY]
    assert c["IN_LIST"].evaluation_mode == [M.DYNAMIC_FULL, M.DYNAMIC_ARRAY]
    assert list(c["IN_LIST"].signatures)[0] == (T.BIGINT, T.ARRAYBIGINT, T.BOOLEAN)
    assert list(c["LIKE"].signatures) == [(T.VARCHAR, T.VARCHAR, T.VARCHAR, T.BOOLEAN), (T.VARCHAR, T.VARCHAR, T.EMPTY, T.BOOLEAN)]
    assert c["LEAST_OP"].display_name == "LEAST" and c["GREATEST_OP"].doc.display_order == 800
    assert "OneOrMore" in c["GREATEST_OP"].doc.railroad_diagram
    assert Tag.SKIP_HOMEPAGE in c["GREATEST_FN"].doc.tags
    assert c["BETWEEN"].doc.see_also and not c["NOT_BETWEEN"].doc.see_also


def test_conversion_and_conditional_declarations(monkeypatch):
    v = entries("sql.conversion", monkeypatch)
    assert set(v["UNSAFE_CAST"].templates) == {L.DUCKDB, L.TRINO, L.BIGQUERY, L.DATAFUSION}
    assert L.SQL in v["CAST"].templates and L.TRINO not in v["CAST"].templates
    assert Tag.SKIP_DOC_GENERATION in v["CAST_PG"].doc.tags and not v["CAST_PG"].examples
    assert len(v["CAST"].examples) == 14 and len(v["TRY_CAST"].examples) == 5
    assert list(v["BACKTICK_CONSTRUCTOR"].signatures) == [(T.VARCHAR, T.VARCHAR)]
    assert v["EMPTY"].positions == [] and v["EXTRACT"].positions == ["base", "positions", "fields", "as_fields"]
    assert L.SQL not in v["EXTRACT"].templates
    assert not v["TYPEOF"].has_operator_form

    k = entries("sql.conditional", monkeypatch)
    assert k["CASE_WHEN_OP"].linked_functions == ["CASE_WHEN"]
    assert k["CASE_WHEN"].evaluation_mode == [M.DYNAMIC_ARRAY, M.DYNAMIC_ARRAY, M.DYNAMIC_FULL]
    coalesce = list(k["COALESCE_FN"].signatures)
    assert coalesce[0] == (T.ARRAYBIGINT, T.BIGINT) and len(coalesce) == len(T.subset("scalar"))
    assert len(k["COALESCE_OP"].examples) == 6 and not k["IF"].has_operator_form
    assert 'NonTerminal("when_base")' in k["CASE_WHEN_VALUE_OP"].doc.railroad_diagram
    assert 'NonTerminal("condition")' in k["CASE_WHEN_OP"].doc.railroad_diagram
    assert "when_base" not in k["CASE_WHEN_OP"].doc.railroad_diagram


def test_the_cast_template_helpers():
    from velmora._engine.components.translator.functions.sql import conversion as m

    plain = m._SIMPLE_CAST.replace("%(fn)s", "TRY_CAST")
    duck = m._duckdb_cast("TRY_CAST")
    assert duck.rstrip().endswith(plain + "\n{%- endif -%}") and "%%" not in duck and "{%- if" in duck
    assert m._bigquery_cast("SAFE_CAST").count("SAFE_CAST(") == 1 and "TO_JSON_STRING" in m._bigquery_cast("X")
    assert "CAST({{ jexpr(p('expr')) }} AS VARCHAR)" in m._datafusion_json_or("CAST")
    assert "%(fallback)s" in m._DUCKDB_ROW_ARRAY_CAST and m._SIMPLE_CAST.startswith("%(fn)s(")
    for helper in (m._duckdb_cast, m._bigquery_cast, m._datafusion_json_or):
        with pytest.raises(TypeError, match="str"):
            helper(1)
    assert m.extract_template() == m.extract_template(L.DUCKDB) == m.extract_template(L.TRINO)
    with pytest.raises(TypeError, match="LanguageEnum"):
        m.extract_template("DUCKDB")
    assert "ARRAY_LENGTH" in m.extract_template_datafusion()
