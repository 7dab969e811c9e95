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
    """The module's builders in the order its namespace received them."""
    return [
        name
        for name, value in vars(module).items()
        if inspect.isfunction(value)
        and value.__module__ == module.__name__
        and name.endswith(("_function", "_operator"))
    ]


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


def _pairs(*entries):
    """(builder, entry) pairs; a bare entry name is built by its lower-case name plus "_function"."""
    return [entry if isinstance(entry, tuple) else (entry.lower() + "_function", entry) for entry in entries]


# What each text and temporal module must register, in this order: the
# builder's name and the name of the entry it builds. Written out here, not
# read from the core, so a declaration added, dropped or moved shows.
REGISTERED = {
    "sql.dateandtime": _pairs(
        "CURRENT_TIMESTAMP", "FROM_ISO8601_TIMESTAMP", ("to_iso8601_function", "TO_ISO8601"), "FROM_UNIXTIME",
        "TO_UNIXTIME", "TO_MILLISECONDS", "DATE_TRUNC", "DATE_ADD", "DATE_DIFF", "PARSE_DURATION", "DATE_FORMAT",
        "DATE_PARSE", ("extract_date_function", "EXTRACT_FROM_DATE"),
    ),
    "sql.hash": _pairs("MD5", "SHA1", "SHA256"),
    "sql.json": _pairs("JSON_EXTRACT", "JSON_EXTRACT_SCALAR", "JSON_FORMAT", "JSON_PARSE", "JSON_PARSE_AS"),
    "sql.regexp": _pairs(
        "REGEX_CONTAINS", "REGEX_EXTRACT_FIRST", "REGEX_EXTRACT_ALL", "REGEX_REPLACE_FIRST", "REGEX_REPLACE_ALL",
    ),
    "sql.string": _pairs(
        "CHR", "CODEPOINT", ("concat_operator", "CONCAT_OP"), ("concat_function", "CONCAT_FN"),
        ("concat_ws_operator", "CONCAT_WS_OP"), ("concat_ws_function", "CONCAT_WS_FN"), "HAMMING_DISTANCE",
        "LENGTH", "LEVENSHTEIN_DISTANCE", "LOWER", "UPPER", "LPAD", "RPAD", "TRIM", "LTRIM", "RTRIM",
        ("lhun_check_function", "LUHN_CHECK"), "POSITION", "REPLACE", "REVERSE", "SOUNDEX", "SPLIT", "SPLIT_PART",
        "STRPOS", "STARTS_WITH", "ENDS_WITH", "SUBSTR", "TRANSLATE", "WORD_STEM",
    ),
}  # fmt: skip


@pytest.mark.parametrize("module", REGISTERED)
def test_text_and_temporal_modules_register_their_entries_in_order(monkeypatch, module):
    imported, recorder = recorded_import(monkeypatch, module)
    assert [(builder, config.name) for builder, config in recorder.builders] == REGISTERED[module]
    # Operators go through register_operator (the recorder checks the kind
    # each factory is handed), every other builder through register_function.
    assert [b for b, c in recorder.builders if isinstance(c, OperatorConfig)] == [
        b for b, _ in REGISTERED[module] if b.endswith("_operator")
    ]
    assert builders_in_source_order(imported) == [builder for builder, _ in REGISTERED[module]]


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


# Module constants stand between the entries where the module places them:
# (module, constant, the builder before it, the builder after it).
PLACED_BETWEEN = [
    ("sql.aggregate", "signatures_min_max", "count_distinct_function", "max_operator"),
    ("sql.aggregate", "signatures_min_max_by_values", "min_function", "max_by_operator"),
    ("sql.conversion", "extract_template", "empty_function", "extract_function"),
    ("olvex.source", "display_source_sql", "external_with_bindings_function", "external_sql_unified_function"),
]


@pytest.mark.parametrize(("module", "constant", "before", "after"), PLACED_BETWEEN)
def test_constants_keep_their_place_among_the_entries(monkeypatch, module, constant, before, after):
    imported, _ = recorded_import(monkeypatch, module)
    names = list(vars(imported))
    assert names.index(before) < names.index(constant) < names.index(after)


def test_a_failing_registration_stops_the_import_and_a_later_import_starts_again(monkeypatch):
    from catalogue_support import Recorder

    class FailingThird(Recorder):
        def decorator_factory(self, kind):
            record = super().decorator_factory(kind)

            def factory():
                if len(self.builders) == 2:
                    raise RuntimeError("registry refused")
                return record()

            return factory

    recorder = FailingThird()
    with pytest.raises(RuntimeError, match="registry refused"):
        recorded_import(monkeypatch, "sql.core", recorder)
    declared = declared_builders("sql.core")
    assert [name for name, _ in recorder.builders] == declared[:2]
    assert f"{PACKAGE}.sql.core" not in sys.modules
    _, again = recorded_import(monkeypatch, "sql.core")
    assert [name for name, _ in again.builders] == declared


def test_define_builders_refuses_a_builder_the_module_does_not_declare(monkeypatch):
    from velmora._engine.components.translator.functions import _declared

    imported, _ = recorded_import(monkeypatch, "sql.constant")
    with pytest.raises(NameError, match="declares no builder 'nothing_function'"):
        _declared.define_builders(imported.__name__, through="nothing_function")
    with pytest.raises(NameError, match="already defines 'infinity_function'"):
        _declared.define_builders(imported.__name__, through="infinity_function")


@pytest.mark.parametrize("module", catalogue_modules())
def test_a_variadic_operator_is_registered_right_before_its_function(monkeypatch, module):
    _, recorder = recorded_import(monkeypatch, module)
    names = [config.name for _, config in recorder.builders]
    for at, name in enumerate(names):
        function = name.removesuffix("_OP") + "_FN"
        if name.endswith("_OP") and function in names:
            assert names[at + 1] == function, (name, names)


def test_random_is_also_rand():
    importlib.import_module(f"{PACKAGE}.sql.constant")
    registry = get_global_function_registry()
    assert registry.get_canonical_function_name("RAND") == "RANDOM"
    assert list(registry.get_function("RAND").signatures) == [(T.DOUBLE,)]
