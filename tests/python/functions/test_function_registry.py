import asyncio
import contextvars
import importlib
import itertools
import json
import sys
import textwrap
import threading

import pytest

from velmora._engine.components.registry import functions as fn
from velmora._engine.components.translator.utils import generate_signatures
from velmora._engine.datamodel.expr_and_features.classes import Expression, LocalFeatures, create_feature_or_raise
from velmora._engine.datamodel.functions.example import example
from velmora._engine.datamodel.functions.function import (
    NOT_SUPPORTED,
    FunctionConfig,
    OperatorConfig,
    register_function,
    register_operator,
)
from velmora._engine.datamodel.functions.metadata import FunctionDoc, OperatorDoc
from velmora._engine.datamodel.functions.registry import (
    get_function_registry,
    get_global_function_registry,
    LocalFunctionRegistry,
    get_local_function_registry,
)
from velmora._engine.shared.context_state import cv_local_function_registry, reset_context_state
from velmora._engine.shared.enums import (
    DataTypeEnum as T,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum as L,
    RestrictionEnum,
)
from velmora._engine.shared.exceptions import ApplicationException, UserException
from velmora._engine.shared.jinja import TemplateSyntaxError

_names = itertools.count()


def unique(stem):
    """The global registry outlives every test: each test registers names of its own."""
    return f"PYTEST_{stem}_{next(_names)}"


@pytest.fixture(autouse=True)
def fresh_request():
    reset_context_state()
    yield
    reset_context_state()


def write_module(tmp_path, monkeypatch, name, body):
    (tmp_path / f"{name}.py").write_text(textwrap.dedent(body))
    monkeypatch.syspath_prepend(str(tmp_path))
    monkeypatch.delitem(sys.modules, name, raising=False)


# ---------------------------------------------------------------- declaring


def test_a_catalogue_module_registers_its_builders_at_import(tmp_path, monkeypatch):
    add, alias, op = unique("ADD"), unique("PLUS"), unique("ADD") + "_OP"
    write_module(
        tmp_path,
        monkeypatch,
        "catalogue_math",
        f"""
        from velmora._engine.datamodel.functions.function import FunctionConfig, register_function, NOT_SUPPORTED
        from velmora._engine.datamodel.functions.registry import OperatorConfig, register_operator
        from velmora._engine.datamodel.functions.metadata import FunctionDoc
        from velmora._engine.shared.enums import (
            DataTypeEnum, EvaluationModeEnum, FunctionCategoryEnum, InferenceModeEnum, LanguageEnum)

        def formatter(recurse, p, ne, local_features, stylistic_form, chaining_operator):
            return "formatted"

        def add_operator():
            return OperatorConfig(name="{op}", display_name="a + b", category=FunctionCategoryEnum.MATH__ARITHMETIC,
                                  linked_functions=["{add}"])

        add_operator = register_operator()(add_operator)

        def add_function():
            return FunctionConfig(
                name="{add}",
                has_operator_form=True,
                category=FunctionCategoryEnum.MATH__ARITHMETIC,
                formatting_function=formatter,
                templates={{LanguageEnum.SQL: "({{{{ a }}}} + {{{{ b }}}})", LanguageEnum.BIGQUERY: NOT_SUPPORTED}},
                positions=["a", "b"],
                evaluation_mode=[EvaluationModeEnum.DYNAMIC_FULL] * 2,
                inference_mode=InferenceModeEnum.STATIC,
                signatures={{(DataTypeEnum.BIGINT, DataTypeEnum.BIGINT, DataTypeEnum.BIGINT): {{}}}},
                doc=FunctionDoc.create(description="Adds."),
                aliases=["{alias}"],
            )

        add_function = register_function()(add_function)
        """,
    )
    module = importlib.import_module("catalogue_math")

    entry = fn.get_function_config(alias)
    assert entry.name == add
    assert entry.formatting_function is module.formatter
    assert entry.doc == FunctionDoc.create(description="Adds.")
    assert get_global_function_registry().operators[op].linked_functions == [add]
    # The module name still holds the builder; each call builds anew.
    first, second = module.add_function(), module.add_function()
    assert first == second == entry and first is not second
    first.positions.append("c")
    assert second.positions == ["a", "b"]
    with pytest.raises(TypeError):
        module.add_function(1)

    assert fn.get_function_positions(add) == ["a", "b"]
    assert fn.get_function_evaluation_mode(add) == [EvaluationModeEnum.DYNAMIC_FULL] * 2
    assert fn.get_function_inference_mode(alias) is InferenceModeEnum.STATIC
    assert fn.get_function_signatures(add) == [(T.BIGINT, T.BIGINT, T.BIGINT)]
    assert fn.has_function_signatures(add)
    assert fn.get_function_restrictions(add) == []
    assert fn.get_function_template_duckdb(alias).render(a=1, b=2) == "(1 + 2)"
    assert fn.get_function_template_bigquery(add) is NOT_SUPPORTED
    registry = get_function_registry()
    assert registry.get_canonical_function_name(alias) == add
    assert add in registry.get_all_functions() and alias not in registry.get_all_functions()


def test_a_module_imported_again_after_a_failure_registers_again(tmp_path, monkeypatch):
    name = unique("RETRY")
    body = f"""
        from velmora._engine.datamodel.functions.function import FunctionConfig, register_function
        import os

        @register_function()
        def retry_function():
            return FunctionConfig(name="{name}", positions=[os.environ.get("POSITION", "x")])

        if os.environ.get("FAIL"):
            raise RuntimeError("half-way")
        """
    write_module(tmp_path, monkeypatch, "catalogue_retry", body)
    monkeypatch.setenv("FAIL", "1")
    with pytest.raises(RuntimeError):
        importlib.import_module("catalogue_retry")
    monkeypatch.delenv("FAIL")
    monkeypatch.setenv("POSITION", "y")
    importlib.import_module("catalogue_retry")
    # The second registration replaced the first, in place.
    assert fn.get_function_positions(name) == ["y"]
    names = list(get_global_function_registry().get_all_functions())
    assert names.count(name) == 1


def test_builders_must_return_the_declaration_their_decorator_registers():
    def wrong_function():
        return OperatorConfig(name=unique("WRONG_OP"))

    with pytest.raises(TypeError, match="wrong_function.. must return a FunctionConfig, not OperatorConfig"):
        register_function()(wrong_function)
    with pytest.raises(TypeError):
        register_operator()(lambda: FunctionConfig(name=unique("WRONG")))


@pytest.mark.parametrize(
    "keywords, error",
    [
        ({"signatures": [(T.BIGINT,)]}, "dict"),
        ({"signatures": {(T.BIGINT, "NOPE"): {}}}, "dict"),
        ({"signatures": {(): {}}}, "dict"),
        ({"templates": {"DUCKDB": "x"}}, "LanguageEnum"),
        ({"templates": {L.DUCKDB: 3}}, "NOT_SUPPORTED"),
        ({"evaluation_mode": [InferenceModeEnum.STATIC]}, "EvaluationModeEnum"),
        ({"restrictions": RestrictionEnum.DUCKDB}, "list"),
        ({"formatting_function": "binary_op"}, "callable"),
        ({"doc": OperatorDoc.create(description="x")}, "FunctionDoc"),
        ({"examples": ["an example"]}, "Example"),
    ],
)
def test_declarations_of_the_wrong_kind_are_refused(keywords, error):
    with pytest.raises(TypeError, match=error):
        FunctionConfig(name="X", **keywords)


def test_declarations_take_keywords_only_and_an_operator_form_needs_its_formatter():
    with pytest.raises(TypeError):
        FunctionConfig("X")
    with pytest.raises(ValueError, match="formatting_function"):
        FunctionConfig(name="X", has_operator_form=True)
    plain = FunctionConfig(name="X")
    assert (plain.inference_mode, plain.category, plain.doc, plain.templates, plain.signatures) == (
        InferenceModeEnum.UNSPECIFIED,
        None,
        None,
        {},
        {},
    )
    labelled = FunctionConfig(name="X", examples=[example("X()", "X()", "1", "a note")])
    assert labelled.examples[0].call == "X()"


def test_names_and_aliases_of_other_entries_are_refused():
    owner, alias = unique("OWNER"), unique("ALIAS")
    get_global_function_registry().register_function(FunctionConfig(name=owner, aliases=[alias]))
    with pytest.raises(ApplicationException) as err:
        get_global_function_registry().register_function(FunctionConfig(name=unique("OTHER"), aliases=[alias]))
    assert err.value.code == "FUNCTION-ALIAS-CONFLICT"
    with pytest.raises(ApplicationException) as err:
        get_global_function_registry().register_function(FunctionConfig(name=alias))
    assert err.value.code == "FUNCTION-NAME-CONFLICT"


# ---------------------------------------------------------------- templates


def test_templates_per_dialect():
    name = unique("TPL")
    get_global_function_registry().register_function(
        FunctionConfig(
            name=name,
            templates={
                L.SQL: "sql {{ x }}",
                L.TRINO: "trino {{ x }}",
                L.DATAFUSION: None,
                L.BIGQUERY: NOT_SUPPORTED,
                L.OLVEX: "{% if %}",
            },
        )
    )
    assert fn.get_function_template_trino(name).render(x=1) == "trino 1"
    assert fn.get_function_template_duckdb(name).render({"x": 2}, x=3) == "sql 3"
    assert fn.get_function_template_datafusion(name) is None
    assert fn.get_function_template_bigquery(name).source.startswith("[***")
    with pytest.raises(ApplicationException) as err:
        NOT_SUPPORTED.render(x=1)
    assert err.value.code == "TEMPLATE-NOT-SUPPORTED"
    # Compiled only when rendered: the broken text was registered.
    with pytest.raises(TemplateSyntaxError):
        fn.get_function_template_olvex(name).render()
    assert fn.get_function_template_duckdb(unique("NOBODY")) is None
    # What a rewrite reads: the SQL entry of the declaration's templates.
    assert fn.get_function_config(name).templates[L.SQL].render(x="y") == "sql y"


def test_sql_text_does_not_serve_the_olvex_target():
    name = unique("NO_OLVEX")
    get_global_function_registry().register_function(FunctionConfig(name=name, templates={L.SQL: "s"}))
    assert fn.get_function_template_olvex(name) is None


# ---------------------------------------------------------------- signatures


E = T.EMPTY


@pytest.mark.parametrize(
    "slots, constraint, keys",
    [
        ((T.BIGINT, T.BIGINT), None, [(T.BIGINT, T.BIGINT)]),
        (
            ([T.BIGINT, T.DOUBLE], [T.VARCHAR, E], T.BOOLEAN),
            None,
            [
                (T.BIGINT, T.VARCHAR, T.BOOLEAN),
                (T.BIGINT, E, T.BOOLEAN),
                (T.DOUBLE, T.VARCHAR, T.BOOLEAN),
                (T.DOUBLE, E, T.BOOLEAN),
            ],
        ),
        (
            ([T.BIGINT, T.DOUBLE], [T.BIGINT, T.DOUBLE]),
            lambda inputs, output: output == inputs[0],
            [(T.BIGINT, T.BIGINT), (T.DOUBLE, T.DOUBLE)],
        ),
        (
            ([T.BIGINT, T.DOUBLE], [T.ARRAYBIGINT, T.ARRAYDOUBLE]),
            lambda inputs, output: output == T.type_to_typelist(inputs[0]),
            [(T.BIGINT, T.ARRAYBIGINT), (T.DOUBLE, T.ARRAYDOUBLE)],
        ),
        (([T.BIGINT], [], T.BIGINT), None, []),
    ],
)
def test_generate_signatures(slots, constraint, keys):
    signatures = generate_signatures(slots, constraint=constraint)
    assert type(signatures) is dict
    assert list(signatures) == keys
    assert all(options == {} for options in signatures.values())
    assert len({id(options) for options in signatures.values()}) == len(keys)


def test_generate_signatures_refuses_what_is_no_type():
    with pytest.raises(TypeError, match="DataTypeEnum"):
        generate_signatures((T.BIGINT, ["BIGINT"]))
    with pytest.raises(TypeError):
        generate_signatures((T.BIGINT,), T.BIGINT)
    with pytest.raises(ZeroDivisionError):
        generate_signatures(([T.BIGINT], T.BIGINT), constraint=lambda inputs, output: 1 / 0)


# ---------------------------------------------------------------- per request


def add_udf(name, **definition):
    get_local_function_registry().add_function_as_json(name, json.dumps(definition))


def test_user_defined_functions_belong_to_their_request():
    def request(own, other):
        add_udf(own, positions=["x"])
        return fn.get_function_config(own) is not None, fn.get_function_config(other) is not None

    first = contextvars.copy_context().run(request, "VL.U.ONE", "VL.U.TWO")
    second = contextvars.copy_context().run(request, "VL.U.TWO", "VL.U.ONE")
    assert first == second == (True, False)
    assert get_function_registry() is get_global_function_registry()

    add_udf("VL.U.THREE", positions=["x", "y"], signatures=[["BIGINT", "VARCHAR", "VARCHAR"]],
            templates={"SQL": "f({{ x }})"}, restrictions=["DUCKDB"])
    assert fn.get_function_positions("VL.U.THREE") == ["x", "y"]
    assert fn.get_function_signatures("VL.U.THREE") == [(T.BIGINT, T.VARCHAR, T.VARCHAR)]
    assert fn.get_function_restrictions("VL.U.THREE") == [RestrictionEnum.DUCKDB]
    assert fn.get_function_config("VL.U.THREE").category is FunctionCategoryEnum.UDF
    assert get_global_function_registry().get_function("VL.U.THREE") is None
    assert get_global_function_registry().get_function("VL.U.THREE", search_udf=True).name == "VL.U.THREE"
    reset_context_state()
    assert fn.get_function_config("VL.U.THREE") is None


def test_the_registry_in_force_follows_every_change_of_the_binding():
    # Each lookup below comes right after one in another binding, so an
    # answer kept from the earlier binding shows up as a wrong registry.
    def registry_with(name):
        registry = LocalFunctionRegistry()
        registry.add_function_as_json(name, json.dumps({"positions": ["x"]}))
        return registry

    def sees():
        return {n for n in ("VL.U.A", "VL.U.B") if fn.get_function_config(n) is not None}

    def body():
        first, second = registry_with("VL.U.A"), registry_with("VL.U.B")
        assert sees() == set()
        token = cv_local_function_registry.set(first)
        assert sees() == {"VL.U.A"} and get_function_registry() is first
        inner = cv_local_function_registry.set(second)
        assert sees() == {"VL.U.B"}
        cv_local_function_registry.reset(inner)
        assert sees() == {"VL.U.A"}
        # Another context, entered and left while the outer binding stays.
        assert contextvars.Context().run(sees) == set()
        assert sees() == {"VL.U.A"}

        def rebinds():
            cv_local_function_registry.set(second)
            return sees()

        assert contextvars.copy_context().run(rebinds) == {"VL.U.B"}
        assert sees() == {"VL.U.A"}

        async def task(registry, out):
            cv_local_function_registry.set(registry)
            for _ in range(3):
                out.append(sees())
                await asyncio.sleep(0)

        async def interleaved():
            a, b = [], []
            await asyncio.gather(task(first, a), task(second, b))
            return a, b

        assert asyncio.run(interleaved()) == ([{"VL.U.A"}] * 3, [{"VL.U.B"}] * 3)
        seen_by_thread = []
        worker = threading.Thread(target=lambda: seen_by_thread.append(sees()))
        worker.start()
        worker.join()
        assert seen_by_thread == [set()] and sees() == {"VL.U.A"}
        cv_local_function_registry.reset(token)
        assert sees() == set()
        del first
        # A registry bound anew after the earlier one is gone.
        cv_local_function_registry.set(registry_with("VL.U.B"))
        assert sees() == {"VL.U.B"}
        cv_local_function_registry.set("not a registry")
        with pytest.raises(TypeError):
            sees()

    contextvars.Context().run(body)


def test_unknown_names():
    missing = unique("MISSING")
    assert fn.get_function_config(missing) is None
    assert fn.is_aggregate_function(missing) is False
    assert get_function_registry().get_function(missing) is None
    with pytest.raises(UserException) as err:
        get_function_registry().get_function(missing, none_if_not_found=False)
    assert err.value.code == "FUNCTION-NOT-REGISTERED"
    with pytest.raises(UserException):
        fn.get_function_positions(missing)


def test_aggregate_and_window_functions_are_their_prefixed_entries():
    agg, wf, alias = "AGG_" + unique("S"), "WF_" + unique("S"), unique("S_ALIAS")
    get_global_function_registry().register_function(FunctionConfig(name=agg, aliases=[alias]))
    get_global_function_registry().register_function(FunctionConfig(name=wf))
    assert [fn.is_aggregate_function(n) for n in (agg, alias, wf)] == [True, True, False]
    assert [fn.is_window_function(n) for n in (agg, wf)] == [False, True]


# ---------------------------------------------------------------- loading UDFs


def udf_feature(name, definition):
    return create_feature_or_raise(
        name=name, function="UDF", params={"config": Expression.LiteralVarchar(json.dumps(definition))}
    )


@pytest.fixture
def core_entries():
    # The catalogue's own UDF and MACRO entries, which their features call.
    for name in ("UDF", "MACRO"):
        if fn.get_function_config(name) is None:
            get_global_function_registry().register_function(FunctionConfig(name=name))


def call(name, function):
    return create_feature_or_raise(name=name, function=function, params={})


def test_loading_looks_past_names_that_need_nothing(core_entries):
    container = LocalFeatures()
    container["VL.U.F"] = udf_feature("VL.U.F", {"positions": ["a"]})
    container["VL.U.G"] = udf_feature("VL.U.G", {"positions": ["b"]})
    container["VL.X"] = call("VL.X", "VL.U.F")
    container["VL.Y"] = call("VL.Y", "VL.U.G")
    # The functions the features call, in order: UDF (a library entry) before
    # the two user-defined functions.
    container.load_functions_in_local_function_registry()
    assert fn.get_function_positions("VL.U.F") == ["a"]
    assert fn.get_function_positions("VL.U.G") == ["b"]


@pytest.mark.parametrize(
    "called, code",
    [("VL.M", "MACRO-NOT-SUPPORTED"), ("VL.BAD", "INVALID-UDF-DEFINITION"), ("VL.NONE", "FUNCTION-NOT-FOUND")],
)
def test_loading_refuses_what_cannot_be_called(core_entries, called, code):
    container = LocalFeatures()
    container["VL.M"] = call("VL.M", "MACRO")
    container["VL.BAD"] = udf_feature("VL.BAD", {"aliases": ["X"]})
    container["VL.C"] = call("VL.C", called)
    with pytest.raises(UserException) as err:
        container.load_functions_in_local_function_registry()
    assert err.value.code == code
    assert called in err.value.message
