import importlib
import inspect
import pkgutil
import sys

import pytest

from velmora._engine.components.translator import functions as catalogue_package
from velmora._engine.components.translator.functions._declared import catalogue_modules, declared_builders
from velmora._engine.components.translator.functions.shared import generate_unbounded_railroad
from velmora._engine.datamodel.functions.function import FunctionConfig, OperatorConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.shared.enums import DataTypeEnum as T

from catalogue_support import PACKAGE, recorded_import

EMPTY_MODULES = [
    f"sql.{name}"
    for name in (
        "_binary", "_color", "_geospatial", "_hyperloglog", "_ipaddress", "_lambda", "_machinelearning",
        "_map", "_quantiledigest", "_session", "_setdigest", "_teradata", "_url", "_uuid",
    )
]  # fmt: skip
EMPTY_MODULES.append("olvex.meta")


def python_catalogue_modules():
    """Every module of the package, as a name under it."""
    names = []
    for info in pkgutil.walk_packages(catalogue_package.__path__, prefix=PACKAGE + "."):
        info = info._replace(name=info.name.removeprefix(PACKAGE + "."))
        if not info.ispkg and not info.name.rpartition(".")[2].startswith("_") or info.name in EMPTY_MODULES:
            names.append(info.name)
    return names


def builders_in_source_order(module):
    functions = [
        value
        for name, value in vars(module).items()
        if inspect.isfunction(value)
        and value.__module__ == module.__name__
        and name.endswith(("_function", "_operator"))
    ]
    return [f.__name__ for f in sorted(functions, key=lambda f: f.__code__.co_firstlineno)]


@pytest.mark.parametrize("module", catalogue_modules())
def test_each_module_registers_the_cores_entries_in_source_order_once(monkeypatch, module):
    imported, recorder = recorded_import(monkeypatch, module)
    declared = declared_builders(module)
    assert [name for name, _ in recorder.builders] == declared
    assert builders_in_source_order(imported) == declared
    # A second import finds the module initialised and registers nothing.
    assert importlib.import_module(f"{PACKAGE}.{module}") is imported
    assert len(recorder.builders) == len(declared)

    for name, config in recorder.builders:
        builder = getattr(imported, name)
        first, second = builder(), builder()
        assert first == second == config and first is not second
        kind = FunctionConfig if name.endswith("_function") else OperatorConfig
        assert isinstance(first, kind)
        if kind is FunctionConfig:
            # Lists come out as new objects: changing one leaves the other alone.
            first.positions.append("extra")
            assert "extra" not in second.positions
            if first.formatting_function is not None:
                assert first.formatting_function == second.formatting_function
        with pytest.raises(TypeError):
            builder(1)


def test_the_package_holds_the_cores_modules_and_the_empty_ones():
    assert set(python_catalogue_modules()) - set(EMPTY_MODULES) - {"shared"} == set(catalogue_modules())


@pytest.mark.parametrize("module", EMPTY_MODULES)
def test_empty_modules_import_and_register_nothing(monkeypatch, module):
    imported, recorder = recorded_import(monkeypatch, module)
    assert recorder.builders == []
    assert [name for name in vars(imported) if not name.startswith("__")] == []
    assert declared_builders(module) == []


def test_a_formatting_function_the_module_does_not_bind_fails_the_builder(monkeypatch):
    from velmora._engine.components.translator.functions.sql import core

    monkeypatch.delattr(core, "format_input")
    with pytest.raises(NameError, match="format_input"):
        core.input_function()


def test_importing_registers_in_the_global_registry():
    from velmora._engine.components.translator.functions.sql import core

    registry = get_global_function_registry()
    for name in declared_builders("sql.core"):
        config = getattr(core, name)()
        assert registry.get_function(config.name) == config
    assert registry.get_function("INPUT").formatting_function is core.format_input


def test_unbounded_railroad():
    assert generate_unbounded_railroad("GREATEST", "expr") == "\n".join(
        [
            "",
            "Diagram(",
            "  Sequence(",
            '    Terminal("GREATEST"),',
            '    Terminal("("),',
            '    NonTerminal("expr"),',
            '    Terminal(","),',
            '    OneOrMore(NonTerminal("expr"), Terminal(",")),',
            '    Terminal(")"),',
            "  )",
            ")",
        ]
    )
    # Inserted as given, without escaping.
    assert 'NonTerminal("a"b")' in generate_unbounded_railroad("F", 'a"b')
    for args in ((1, "expr"), ("GREATEST", None)):
        with pytest.raises(TypeError, match="str"):
            generate_unbounded_railroad(*args)


def test_signature_notation_matches_generate_signatures():
    from velmora._engine.components.translator.functions.sql import core

    scalar = [T.BIGINT, T.DOUBLE, T.DECIMAL, T.VARCHAR, T.BOOLEAN, T.DATE, T.JSON, T.ROW]
    assert list(core.input_parameter_function().signatures) == [(T.BIGINT, t) for t in scalar]
    assert list(core.current_timestamp_function().signatures) == [(T.VARCHAR, T.VARCHAR)]
    assert list(core.entity_function().signatures) == [(T.ENTITY,)]


def test_factories_are_called_with_the_tables_arguments(monkeypatch):
    from velmora._engine.components.translator.format.helpers import binary_op
    from velmora._engine.components.translator.format.precedence import Prec
    from velmora._engine.components.translator.functions import _declared

    calls = []

    def build(module, builder, resolve):
        calls.append(resolve("binary_op", ("<",), {"has_digits": True, "prec": int(Prec.PREDICATE)}))
        calls.append(resolve("format_input", None, {}))

    monkeypatch.setattr(_declared._catalogue, "build", build, raising=False)
    import types

    module = types.ModuleType("catalogue_probe")
    module.binary_op = binary_op
    module.format_input = "plain"
    monkeypatch.setitem(sys.modules, "catalogue_probe", module)
    _declared.declared("catalogue_probe", "x_function")
    assert calls == [binary_op("<", has_digits=True, prec=Prec.PREDICATE), "plain"]


REGISTERED = {
    "sql.core": ["ENTITY", "INPUT", "INPUT_TRANSFORM_L", "INPUT_PARAMETER", "VALUE", "ALIAS", "VERSION", "UDF",
                 "VARIANT", "MACRO", "POTENTIAL_MACRO_OR_UDF", "PREPARED_STATEMENT", "EVAL_CONST"],
    "sql.constant": ["RANDOM"],
    "sql.metaprogramming": ["AT_LITERAL", "CONST_DEFINITION"],
    "sql.bind": ["BIND_VALUE", "BIND_VALUES", "BIND_COLUMNS", "BIND_SQL", "BIND_SQL_OR", "KEYSET", "BIND_KEYSET",
                 "EXTRACT_FROM_TABLE"],
    "metadata.dependency_graph": ["IS_UPSTREAM_OF", "IS_DOWNSTREAM_OF", "DEPTH_RELATIVE_TO"],
    "olvex.source": ["EXTERNAL_WITH_BINDINGS", "EXTERNAL_SQL", "EXTERNAL_COLUMNS", "EXTERNAL_SQL_QUERY",
                     "EXTERNAL_SQL_EXTRACT", "SOURCE_JDBC", "EXTERNAL_VIEW", "EXTERNAL_VIEW_QUERY",
                     "EXTERNAL_VIEW_EXTRACT", "SOURCE_REDIS", "EXTERNAL_REDIS", "SOURCE_HTTP", "EXTERNAL_HTTP"],
}  # fmt: skip


@pytest.mark.parametrize("module", sorted(REGISTERED))
def test_registered_names_in_order(monkeypatch, module):
    _, recorder = recorded_import(monkeypatch, module)
    assert [config.name for _, config in recorder.builders] == REGISTERED[module]


def test_random_is_also_rand():
    importlib.import_module(f"{PACKAGE}.sql.constant")
    registry = get_global_function_registry()
    assert registry.get_canonical_function_name("RAND") == "RANDOM"
    assert list(registry.get_function("RAND").signatures) == [(T.DOUBLE,)]
