"""The shared template environment as host code uses it."""

import contextvars
import hashlib
from enum import Enum

import pytest
import structlog

from velmora._engine.shared import jinja
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.jinja import (
    TemplateCache,
    TemplateCompiled,
    TemplateSyntaxError,
    get_data_type_string,
    jinja_env,
    template_cache,
)


def test_failure_inside_a_global_is_logged_once_and_reraised_unchanged():
    raised = ValueError("global failed")

    def failing_global(value):
        raise raised

    jinja_env.globals["test_only_failing_global"] = failing_global
    text = "SELECT {{ test_only_failing_global(1) }}"
    compiled = TemplateCompiled(text)
    with structlog.testing.capture_logs() as logs:
        with pytest.raises(ValueError) as info:
            compiled.render()
    assert info.value is raised
    assert len(logs) == 1
    record = logs[0]
    assert record["event"] == "Error rendering template"
    assert record["log_level"] == "error"
    assert record["template"] == text
    assert "global failed" in record["error"]
    assert list(record)[:3] == ["template", "error", "exc_info"]
    # The compiled template stays usable.
    assert compiled.render(test_only_failing_global=lambda v: "ok") == "SELECT ok"


def test_engine_errors_keep_their_fields_through_a_rendering():
    from velmora._engine.shared.exceptions import UserException

    def failing(code):
        raise UserException(code, "bad input", extensions={"k": 1})

    with structlog.testing.capture_logs() as logs:
        with pytest.raises(UserException) as info:
            TemplateCompiled("{{ f('SOME-CODE') }}").render(f=failing)
    assert (info.value.code, info.value.message, info.value.extensions) == ("SOME-CODE", "bad input", {"k": 1})
    assert len(logs) == 1


def test_same_text_shares_one_compiled_template():
    a = TemplateCompiled("SELECT {{ column }} FROM t")
    b = TemplateCompiled("SELECT {{ column }} FROM t")
    c = TemplateCompiled("SELECT  {{ column }} FROM t")
    assert a._template is b._template
    assert a._template is not c._template
    assert a.source == "SELECT {{ column }} FROM t"
    key = hashlib.sha256(a.source.encode("utf-8")).hexdigest()
    assert template_cache.get()[key] is a._template


def test_a_context_with_its_own_map_compiles_into_it():
    text = "{{ 'own map for this context' }}"
    key = hashlib.sha256(text.encode()).hexdigest()

    def in_context(cache):
        template_cache.set(cache)
        return TemplateCompiled(text)

    for own in (TemplateCache(), {}):
        compiled = contextvars.copy_context().run(in_context, own)
        assert compiled.render() == "own map for this context"
        assert own[key] is compiled._template
        assert key not in template_cache.get()
    assert template_cache.get() is template_cache.get()


def test_final_newline_and_undefined_names():
    assert TemplateCompiled("line\n").render() == "line"
    assert TemplateCompiled("line\n\n").render() == "line\n"
    assert TemplateCompiled("[{{ not_given }}]").render() == "[]"
    assert TemplateCompiled("{{ abs(-3) }}").render() == "3"
    assert TemplateCompiled("{{ abs }}").render(abs="hidden") == "hidden"
    assert TemplateCompiled("{{ abs(-4) }}").render() == "4"


def test_render_takes_parameters_by_keyword_only_and_leaves_the_callers_map_alone():
    compiled = TemplateCompiled("{{ a }}-{{ b | join(',') }}")
    params = {"a": 1, "b": ["x", "y"]}
    assert compiled.render(**params) == "1-x,y"
    assert params == {"a": 1, "b": ["x", "y"]}
    with pytest.raises(TypeError, match="takes 1 positional argument but 2 were given"):
        compiled.render(params)


@pytest.mark.parametrize(
    "text",
    [
        "",
        "SELECT 1",
        "SELECT a_much_longer_column_name AS x FROM t",  # whole 8-byte words
        "caf\u00e9",  # two-byte character last, after a short run
        "SELECT 'na\u00efve' AS x, 1 AS y",  # inside the 8-byte words
        "\U0001f600 first, then ASCII text longer than a word",
        "\x7f\x01 control bytes stay ASCII",
        # Long texts are checked as they are copied, in blocks of 64 bytes,
        # each in 16-byte lanes: a character beyond ASCII in any lane of a
        # block, or in the tail after the last block, is still decoded.
        *("a" * at + "\u00e9" + "b" * (300 - at) for at in (0, 15, 16, 47, 112, 127, 128, 250, 290)),
        "c" * 256,
    ],
)
def test_rendered_text_reaches_the_host_unchanged(text):
    # The template's own text and a parameter's text both pass through.
    assert TemplateCompiled(text).render() == text
    assert TemplateCompiled("{{ value }}").render(value=text) == text
    assert TemplateCompiled("[{{ value }}]").render(value=text) == f"[{text}]"


def test_globals_registered_from_the_host_reach_templates():
    jinja_env.globals["TEST_ONLY_MAX_DAYS"] = 56
    jinja_env.globals.update(TEST_ONLY_HASH=lambda key: f"HASH({key})")
    assert TemplateCompiled("{{ TEST_ONLY_HASH('k') }}").render() == "HASH(k)"
    assert jinja_env.globals["TEST_ONLY_MAX_DAYS"] == 56
    assert "TEST_ONLY_MAX_DAYS" in jinja_env.globals
    assert TemplateCompiled("{{ TEST_ONLY_MAX_DAYS }}-1").render() == "56-1"
    assert list(jinja_env.globals)[:6] == ["range", "dict", "namespace", "abs", "get_data_type_string", "remove_quotes"]
    assert jinja_env.globals["abs"](-2) == 2
    assert jinja_env.auto_reload is False


def test_syntax_errors_name_the_line_and_do_not_touch_the_cache():
    before = len(template_cache.get())
    with pytest.raises(TemplateSyntaxError) as info:
        TemplateCompiled("ok\n{% for x in %}")
    assert info.value.lineno == 2
    assert len(template_cache.get()) == before


def test_templates_named_by_other_templates_are_not_found():
    with structlog.testing.capture_logs() as logs, pytest.raises(jinja.TemplateNotFound):
        TemplateCompiled("{% include 'base.sql' %}").render()
    assert len(logs) == 1


class Dialect(str, Enum):
    BIGQUERY = "BIGQUERY"
    DUCKDB = "DUCKDB"


@pytest.mark.parametrize(
    "type_, language, expected",
    [
        ("DOUBLE", "BIGQUERY", "FLOAT64"),
        # BigQuery's only integer and floating-point types.
        ("FLOAT", "BIGQUERY", "FLOAT64"),
        ("SMALLINT", "BIGQUERY", "INT64"),
        ("INT", "DUCKDB", "INTEGER"),
        ("DOUBLE", "DUCKDB", "DOUBLE"),
        ("BIGINT", "DATAFUSION", "BIGINT"),
        ("BIGINT", "DATAFUSION_ARROW", "Int64"),
        ("int", "BIGQUERY", "int"),
        ("DOUBLE", Dialect.BIGQUERY, "FLOAT64"),
    ],
)
def test_get_data_type_string(type_, language, expected):
    assert get_data_type_string(type_, language) == expected


def test_get_data_type_string_refuses_unknown_dialects():
    with pytest.raises(ValueError):
        get_data_type_string("INT", "duckdb")
    with pytest.raises(TypeError):
        get_data_type_string(1, "DUCKDB")


class _Holder:
    visible = "shown"
    _hidden = "private"


@pytest.mark.parametrize("text", [
    "{{ fn.__globals__ }}",
    "{{ fn.__globals__['os'] }}",
    "{{ fn['__globals__'] }}",
    "{{ fn.__call__(1) }}",
    "{{ holder._hidden }}",
    "{{ holder.__class__.__mro__ }}",
])
def test_templates_cannot_reach_underscore_members_of_objects(text):
    # Function templates can be user-written (user-defined functions), and the
    # template globals include host callables: no path from them may lead to
    # the interpreter's internals.
    with structlog.testing.capture_logs():
        with pytest.raises(jinja.SecurityError, match="is unsafe"):
            TemplateCompiled(text).render(fn=lambda x: x, holder=_Holder())


def test_public_members_and_dict_keys_stay_readable():
    text = "{{ holder.visible }} {{ d._k }} {{ d['_k'] }}"
    assert TemplateCompiled(text).render(holder=_Holder(), d={"_k": 1}) == "shown 1 1"


class _Echo:
    """Answers every public attribute with its name in upper case."""

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return name.upper()


class _RendersWhenRead:
    @property
    def inner(self):
        # Reading this attribute renders another template that reads many
        # other attribute names: the outer read must survive whatever the
        # inner one does to the engine's state.
        names = [f"m{i}" for i in range(5000)]
        return TemplateCompiled("{% for n in names %}{{ obj[n] }}{% endfor %}").render(names=names, obj=_Echo())


def test_host_attributes_read_by_many_names_and_inside_other_reads():
    names = [f"n{i}" for i in range(5000)]
    text = "{% for n in names %}{{ obj[n] }},{% endfor %}{{ obj.n1 }}"
    assert TemplateCompiled(text).render(names=names, obj=_Echo()) == "".join(f"N{i}," for i in range(5000)) + "N1"
    expected = "".join(f"M{i}" for i in range(5000))
    for _ in range(2):
        assert TemplateCompiled("{{ holder.inner }}|{{ holder.inner|length }}").render(holder=_RendersWhenRead()) == (
            f"{expected}|{len(expected)}")


def test_texts_handed_to_host_functions_arrive_as_given_call_after_call():
    # Many texts, some alike in their length and outer characters but not in
    # between, some non-ASCII, some too long to be kept: each call receives
    # a str of exactly its argument or map key, however often texts come again.
    texts = [f"t{i}" for i in range(600)] + [f"aaaaaaaa{c}aaaaaaaa" for c in "XYZ"] + ["é" * 3, "x" * 80, "", "q"]
    text = ("{% for t in texts %}{{ echo(t) }}|{{ echo(t ~ '') }}|{{ echo('fixed', key=t) }}|"
            "{{ first_key({t: 1}) }};{% endfor %}")
    seen = []

    def echo(value, key=None):
        seen.append((type(value), value, key))
        return value if key is None else key

    def first_key(mapping):
        (key,) = mapping
        seen.append((type(key), key, None))
        return key

    expected = "".join(f"{t}|{t}|{t}|{t};" for t in texts)
    for _ in range(2):
        seen.clear()
        assert TemplateCompiled(text).render(texts=texts + texts[::-1], echo=echo, first_key=first_key) == (
            expected + "".join(f"{t}|{t}|{t}|{t};" for t in texts[::-1]))
        assert {kind for kind, _, _ in seen} == {str}
        assert [(value, key) for _, value, key in seen[:3]] == [("t0", None), ("t0", None), ("fixed", "t0")]


def test_enumeration_members_keep_their_identity_through_templates():
    seen = []
    text = "{{ keep(language) }}{{ keep(LanguageEnum.TRINO) }}{{ language == 'DUCKDB' }}{{ language.name }}"
    for _ in range(2):
        out = TemplateCompiled(text).render(keep=seen.append, language=LanguageEnum.DUCKDB, LanguageEnum=LanguageEnum)
        assert out == "NoneNoneTrueDUCKDB"
    assert seen[0] is seen[2] is LanguageEnum.DUCKDB
    assert seen[1] is seen[3] is LanguageEnum.TRINO


class _Int(int):
    pass


class _Float(float):
    pass


class _Text(str):
    pass


@pytest.mark.parametrize("value, use", [
    (True, "x is true"), (_Int(3), "x * 2"), (_Float(1.5), "x * 2"), (_Text("ab"), "x * 2"),
    (Enum("Plain", "A B").B, "x.name"),
])
def test_values_of_derived_classes_read_as_their_built_in_kind_each_time(value, use):
    import jinja2

    text = "{{ x }}|{{ x ~ '' }}|{{ " + use + " }}"
    expected = jinja2.Environment().from_string(text).render(x=value)
    # Twice: a class met again converts by what was found about it the first time.
    for _ in range(2):
        assert TemplateCompiled(text).render(x=value) == expected


def test_a_class_linked_to_an_enumeration_after_its_values_crossed_converts_as_the_enumeration():
    from velmora._engine import _core
    from velmora._engine.shared.enums import DataTypeEnum

    names = _core.shared.enums.enum_member_names("DataTypeEnum")
    Stand_in = Enum("DataTypeEnum", [(n, n) for n in names], type=str)
    seen = []
    render = TemplateCompiled("{{ keep(t) }}").render
    render(keep=seen.append, t=Stand_in.BIGINT)
    _core.shared.enums.register_enum_class(Stand_in)
    try:
        render(keep=seen.append, t=Stand_in.BIGINT)
    finally:
        _core.shared.enums.register_enum_class(DataTypeEnum)
    render(keep=seen.append, t=DataTypeEnum.BIGINT)
    # A text while the class was the host's own, a member once linked.
    assert type(seen[0]) is str and seen[0] == "BIGINT"
    assert seen[1] is Stand_in.BIGINT
    assert seen[2] is DataTypeEnum.BIGINT


def test_engine_objects_keep_their_identity_through_templates():
    from velmora._engine.datamodel.expr_and_features.classes import Expression
    from velmora._engine.datamodel.types.Type import deserialize_type

    identifier = Expression.Identifier("INPUT_A")

    class Subclassed(type(identifier)):
        """A host class derived from an engine class."""

    # Objects of several engine classes, of a host subclass of one, and a
    # second object of a class already met: each must come back as itself,
    # and read as what it is.
    objects = [identifier, deserialize_type("ROW<a INT, b VARCHAR>"), Expression.LiteralBigint(7),
               Subclassed(value="SUB"), Expression.Identifier("INPUT_B")]
    text = ("{% for o in objects %}{{ keep(o) }}{% endfor %}"
            "{{ a.value }} {{ b.is_row() }} {{ s.value }} {{ s.is_identifier() }}")
    for _ in range(2):
        seen = []
        out = TemplateCompiled(text).render(keep=seen.append, objects=objects, a=objects[0], b=objects[1], s=objects[3])
        assert out == "NoneNoneNoneNoneNoneINPUT_A True SUB True"
        assert len(seen) == len(objects)
        assert all(kept is given for kept, given in zip(seen, objects))


def test_names_given_to_calls_pass_what_their_scope_binds():
    import jinja2

    # Names as arguments of host functions, macros and filters, bound at the
    # top level, by a loop, inside the loop's body, by the caller or nowhere.
    text = ("{% macro pair(a, b) %}{{ a }}-{{ b }}{% endmacro %}{% set top = 'T' %}"
            "{% for x in items %}{% set inner = x ~ '!' %}{{ show(x, top, given, inner) }}|{{ pair(x, inner) }}|"
            "{{ pair(given, nothing) }}|{{ items|join(sep) }};{% endfor %}{{ show(top, given) }}{{ pair(top, x) }}")
    params = {"items": ["a", "b"], "given": 3, "sep": "+", "show": lambda *a: ",".join(map(str, a))}
    expected = jinja2.Environment().from_string(text).render(**params)
    assert "a,T,3,a!|a-a!|3-|a+b;" in expected
    assert TemplateCompiled(text).render(**params) == expected


class _ReadOnce:
    """Counts the reads of one attribute; answers one name as an item only."""

    def __init__(self):
        self.reads = 0

    @property
    def counted(self):
        self.reads += 1
        return self.reads

    def __getitem__(self, key):
        if key == "item_only":
            return "from item"
        raise KeyError(key)


def test_attributes_of_host_objects_fall_back_to_items_and_are_read_once():
    import jinja2

    text = ("{{ o.counted }} {{ o.item_only }} [{{ o.neither }}] {{ o.counted }}"
            "{% for _ in 'ab' %} {{ o.counted }}{% endfor %}")
    theirs, ours = _ReadOnce(), _ReadOnce()
    expected = jinja2.Environment().from_string(text).render(o=theirs)
    assert expected == "1 from item [] 2 3 4"
    assert TemplateCompiled(text).render(o=ours) == expected
    assert ours.reads == theirs.reads == 4
