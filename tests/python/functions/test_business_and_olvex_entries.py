"""What the business and olvex catalogue modules register: the entries in
their order, and the declared fields that type inference, the query writers
and the formatter rely on."""

import pytest
from catalogue_support import declared_entries, recorded_import

from velmora._engine.datamodel.functions.function import FunctionConfig, OperatorConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.enums import EvaluationModeEnum as E
from velmora._engine.shared.enums import InferenceModeEnum as I
from velmora._engine.shared.enums import LanguageEnum as L

MODULES = ["business.activity", "business.historical", "business.simulations", "olvex.array", "olvex.permission",
           "olvex.row"]


def declarations(monkeypatch, module):
    _, recorder = recorded_import(monkeypatch, module)
    return {config.name: config for _, config in recorder.builders}, [c.name for _, c in recorder.builders]


@pytest.mark.parametrize("module", MODULES)
def test_importing_registers_in_the_global_registry(module):
    registry = get_global_function_registry()
    for _, name in declared_entries(module):
        found = registry.get_operator(name) if name.endswith("_OP") else registry.get_function(name)
        assert found.name == name


def test_meta_registers_nothing(monkeypatch):
    assert declarations(monkeypatch, "olvex.meta")[1] == []


def signature_keys(config):
    return [tuple(key) for key in config.signatures]


def test_signatures_that_type_inference_reads(monkeypatch):
    activity, _ = declarations(monkeypatch, "business.activity")
    assert signature_keys(activity["TO_ACTIVITY_BITS"]) == [
        (T.ARRAYDATE, T.DATE, T.EMPTY, T.BIGINT), (T.ARRAYDATE, T.DATE, T.BOOLEAN, T.BIGINT)]
    assert signature_keys(activity["RECENCY"]) == [(T.BIGINT, T.BIGINT)]

    simulations, _ = declarations(monkeypatch, "business.simulations")
    sample_value = signature_keys(simulations["SAMPLE_VALUE"])
    scalars = list(T.subset("scalar"))
    assert sample_value == [(T.VARCHAR, T.type_to_typelist(s), p, s)
                            for s in scalars for p in (T.ARRAYDOUBLE, T.ARRAYFLOAT, T.ARRAYBIGINT)]
    assert signature_keys(simulations["SAMPLE_BOOL"]) == [(T.VARCHAR, p, T.BOOLEAN) for p in (T.DOUBLE, T.FLOAT, T.DECIMAL)]
    assert len(signature_keys(simulations["GRADUAL_ROLLOUT"])) == 4

    permission, _ = declarations(monkeypatch, "olvex.permission")
    assert signature_keys(permission["ROLE"]) == [(T.VARCHAR, T.VARCHAR, T.ARRAYPRIVILEGE, T.PRIVILEGE)]
    assert signature_keys(permission["PERMISSION"]) == [(T.USER, T.PRIVILEGE, T.NAMESPACE, T.VARCHAR, T.PERMISSION)]

    row, _ = declarations(monkeypatch, "olvex.row")
    assert signature_keys(row["UNNEST"]) == [(T.ARRAYROW, T.ROW)]
    assert len(signature_keys(row["TRANSFORM"])) == 8 and len(signature_keys(row["TRANSFORM_C"])) == 4


def test_modes_and_template_markers(monkeypatch):
    historical, _ = declarations(monkeypatch, "business.historical")
    for config in historical.values():
        assert config.inference_mode == I.DYNAMIC and not config.signatures
    assert list(historical["ACCUMULATION_AT_TIME"].templates) == [L.SQL]

    simulations, _ = declarations(monkeypatch, "business.simulations")
    assert simulations["SAMPLE_VALUE"].evaluation_mode == [E.DYNAMIC_FULL, E.DYNAMIC_ARRAY, E.DYNAMIC_ARRAY]

    permission, _ = declarations(monkeypatch, "olvex.permission")
    for config in permission.values():
        assert dict(config.templates) == {L.SQL: None}
        assert [tag.name for tag in config.doc.tags] == ["SKIP_DOC_GENERATION"]

    row, _ = declarations(monkeypatch, "olvex.row")
    for name in ("EXTEND", "RELATED", "TRANSFORM", "TRANSFORM_U", "ARRAY_MERGE_JOIN_FN"):
        assert dict(row[name].templates) == {L.SQL: None}, name
    assert row["TRANSFORM_C"].templates[L.DATAFUSION] .is_not_supported
    assert row["ROW_CONSTRUCTOR"].evaluation_mode == [E.DYNAMIC_ARRAY, E.DYNAMIC_FULL]
    assert row["CARRY"].evaluation_mode == [E.DYNAMIC_FULL, E.DYNAMIC_ARRAY, E.DYNAMIC_FULL]
    assert isinstance(row["MERGE_OP"], OperatorConfig) and row["MERGE_OP"].display_name == "MERGE"
    assert isinstance(row["MERGE_FN"], FunctionConfig) and row["MERGE_FN"].has_operator_form


def test_examples_are_kept_as_data(monkeypatch):
    row, _ = declarations(monkeypatch, "olvex.row")
    counts = {name: len(config.examples) for name, config in row.items()}
    assert counts["ROW_CONSTRUCTOR"] == 2 and counts["MERGE_OP"] == 2 and counts["ARRAY_MERGE_OP"] == 2
    assert counts["TRANSFORM"] == counts["TRANSFORM_U"] == counts["TRANSFORM_C"] == 1
    assert row["ROW_CONSTRUCTOR"].examples[1].call == "ROW(42 AS id, 'Alice' AS name)"
