"""Inputs that once killed the interpreter, or grew its memory without end:
self-containing values, values and expressions nested far deeper than anything
real, long texts sliced in a template, renders that tie values into cycles.
Each runs at the size it was found at and must end in a result or in the error
Jinja2 and the host give (RecursionError for what is nested too deep), with
memory bounded.
"""

import gc
import json
import subprocess
import sys
import textwrap
import weakref

import jinja2
import pytest

from velmora._engine.shared.jinja import TemplateCompiled, jinja_env
from velmora._engine.shared.utils import MyJSONEncoder, alphanum_hash, flatten_nested_array, pprint

ORACLE = jinja2.Environment()


def nested(depth):
    value = []
    for _ in range(depth):
        value = [value]
    return value


def outcome(render):
    try:
        return render()
    except Exception as error:  # noqa: BLE001 - the kind is compared
        return type(error)


def both(text, **params):
    """(Jinja2's output or error kind, the engine's)."""
    return outcome(lambda: ORACLE.from_string(text).render(**params)), outcome(
        lambda: TemplateCompiled(text).render(**params)
    )


@pytest.mark.parametrize(
    "text",
    [
        "{% set ns = namespace(a=1) %}{% set ns.a = ns %}{{ ns }}",
        "{% set a = [1] %}{{ a.append(a) }}{{ a }}|{{ a|string }}|{{ a|join(',') }}|{{ a in a }}|{{ a == a }}",
        "{% set ns = namespace(a=1) %}{% set l = [ns] %}{% set ns.a = l %}{{ l }}|{{ ns }}",
        "{% set d = {'k': 1} %}{% set t = ([d], 2) %}{% set _ = t[0].append(t) %}{{ t }}",
    ],
)
def test_self_containing_values_print_as_jinja2_prints_them(text):
    expected, actual = both(text)
    assert isinstance(expected, str)
    assert actual == expected


@pytest.mark.parametrize("count", [1, 8, 9, 20])
def test_a_list_reached_twice_in_a_parameter_is_one_list_in_the_rendering(count):
    text = "{% for s in x[0] %}{% set _ = s.append(loop.index) %}{% endfor %}{{ x[1] }}"

    def params():
        lists = [[f"l{i}"] for i in range(count)]
        return {"x": [lists, lists[::-1]]}

    expected = ORACLE.from_string(text).render(**params())
    assert "['l0', 1]" in expected
    assert TemplateCompiled(text).render(**params()) == expected


# A chain of lists `depth` deep made in a template, its innermost list holding
# the list at level `mark`: handed to the host, the chain closes on that same
# host list, whether the level is among the first few or far below them.
@pytest.mark.parametrize("depth, mark", [(3, 1), (40, 2), (40, 30)])
def test_a_self_containing_value_reaches_the_host_closed_on_itself(depth, mark):
    text = (
        "{% set outer = [] %}{% set ns = namespace(cur=outer, mark=outer) %}"
        "{% for i in range(depth) %}{% set nxt = {'k': []} if i == mark else [] %}{% set _ = ns.cur.append(nxt) %}"
        "{% set ns.cur = nxt['k'] if i == mark else nxt %}{% if i == mark %}{% set ns.mark = nxt %}{% endif %}"
        "{% endfor %}{% set _ = ns.cur.append(ns.mark) %}{{ keep(outer) }}"
    )
    seen = []
    assert TemplateCompiled(text).render(keep=seen.append, depth=depth, mark=mark) == "None"
    current, marked = seen[0], None
    for i in range(depth):
        assert len(current) == 1
        current = current[0]
        if i == mark:
            marked, current = current, current["k"]
    assert isinstance(marked, dict) and len(current) == 1 and current[0] is marked


def test_comparing_two_self_containing_lists_is_a_recursion_error():
    text = "{% set a = [1] %}{% set b = [1] %}{{ a.append(a) }}{{ b.append(b) }}{{ a == b }}"
    assert both(text) == (RecursionError, RecursionError)
    assert both(text.replace("a == b", "a < b")) == (RecursionError, RecursionError)


def test_a_parameter_nested_50000_deep_is_a_recursion_error():
    with pytest.raises(RecursionError):
        TemplateCompiled("{{ x|length }}").render(x=nested(50_000))


@pytest.mark.parametrize("innermost", [["a"], {"a": "b"}, [1]], ids=["texts", "text-map", "numbers"])
def test_every_container_of_a_parameter_counts_towards_the_nesting_limit(innermost):
    # A container of texts alone is converted on a shorter road than others;
    # it still counts as one level, so the limit falls at the same depth.
    def wrapped(depth):
        value = type(innermost)(innermost)  # held by its container alone
        for _ in range(depth):
            value = [value]
        return value

    render = TemplateCompiled("{{ x|length }}").render
    assert render(x=wrapped(999)) == "1"
    with pytest.raises(RecursionError):
        render(x=wrapped(1000))


def test_a_list_nested_100000_deep_inside_a_template_is_dropped_or_refused():
    build = "{% set ns = namespace(l=[]) %}{% for i in range(100000) %}{% set ns.l = [ns.l] %}{% endfor %}"
    assert TemplateCompiled(build + "done").render() == "done"
    with pytest.raises(RecursionError):
        TemplateCompiled(build + "{{ f(ns.l) }}").render(f=lambda v: "ok")
    assert both(build + "{{ ns.l }}") == (RecursionError, RecursionError)


def test_long_operator_chains_are_recursion_errors_not_crashes():
    assert both("{{ 1" + "+1" * 50_000 + " }}") == (RecursionError, RecursionError)
    # Compiled outside any cache and dropped at once.
    with pytest.raises(RecursionError):
        jinja_env.from_string("{{ 1" + "+1" * 300_000 + " }}")


def test_pprint_of_a_list_nested_100000_deep_is_a_recursion_error():
    deep = nested(100_000)
    with pytest.raises(RecursionError):
        json.dumps(deep)
    with pytest.raises(RecursionError):
        pprint(deep, as_string=True)


def test_pprint_of_an_endless_to_dict_chain_is_a_recursion_error():
    class Endless:
        def to_dict(self):
            return Endless()

    with pytest.raises(RecursionError):
        json.dumps(Endless(), cls=MyJSONEncoder)
    with pytest.raises(RecursionError):
        pprint(Endless(), as_string=True)


@pytest.mark.parametrize("call", [lambda x: alphanum_hash((x,)), flatten_nested_array], ids=["hash", "flatten"])
def test_hash_and_flatten_of_a_list_nested_100000_deep_are_recursion_errors(call):
    with pytest.raises(RecursionError):
        call(nested(100_000))


def test_slices_of_a_text_are_the_hosts():
    text = "héllo wörld 😀 ünï"
    bounds = [None, 0, 1, 3, -1, -4, 15, 17, 40, -40]
    template = TemplateCompiled("{{ x[a:b:c] }}")
    for a in bounds:
        for b in bounds:
            for c in [None, 1, 2, 5, -1, -3, 100]:
                assert template.render(x=text, a=a, b=b, c=c) == text[a:b:c], (a, b, c)
                assert template.render(x=text.encode("ascii", "replace").decode(), a=a, b=b, c=c) == (
                    text.encode("ascii", "replace").decode()[a:b:c]
                )


def test_slicing_a_10_mb_text_takes_memory_for_the_text_not_per_character():
    # A fresh interpreter, so that the peak is this slice's and no earlier test's.
    script = textwrap.dedent(
        """
        import resource
        from velmora._engine.shared.jinja import TemplateCompiled
        template = TemplateCompiled('{{ x[5:10] }}|{{ x[-3::-4000000] }}')
        x = 'b' * 10_000_000 + 'é'
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        out = template.render(x=x)
        print(out, (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024)
        """
    )
    out, grown_mb = subprocess.run(
        [sys.executable, "-c", script], capture_output=True, text=True, check=True
    ).stdout.split()
    assert out == "bbbbb|bbb"
    # The text is copied once into the engine (10 MB); splitting it into one
    # value per character took 678 MB.
    assert int(grown_mb) < 40


class Probe:
    """Held by the values a rendering ties into a cycle: freed only with them."""


@pytest.mark.parametrize(
    "text",
    [
        "{% set a = [p] %}{{ a.append(a) }}",
        "{% set ns = namespace(p=p) %}{% set ns.me = ns %}",
        "{% set ns = namespace(a=1) %}{% set l = [ns, p] %}{% set ns.a = l %}x",
    ],
)
def test_cycles_made_in_a_rendering_are_freed(text):
    probe = Probe()
    watch = weakref.ref(probe)
    TemplateCompiled(text).render(p=probe)
    del probe
    assert watch() is None


def test_self_containing_parameters_are_freed_after_the_rendering():
    cyclic = [Probe()]
    cyclic.append(cyclic)
    watch = weakref.ref(cyclic[0])
    assert TemplateCompiled("{{ x|length }}|{{ x }}").render(x=cyclic) == "2|[<%s>, [...]]" % repr(cyclic[0])[1:-1]
    del cyclic
    gc.collect()
    assert watch() is None


def test_a_self_containing_list_refused_by_flatten_is_freed():
    cyclic = [Probe()]
    cyclic.append(cyclic)
    watch = weakref.ref(cyclic[0])
    with pytest.raises(ValueError):
        flatten_nested_array(cyclic)
    del cyclic
    gc.collect()
    assert watch() is None


def resident_kb():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4


def test_memory_stays_flat_over_renders_that_make_cycles():
    # 20,000 renders of each kind; bench/bench_template_cycles.py runs 100,000.
    in_template = TemplateCompiled("{% set ns = namespace(a=1) %}{% set l = [ns] %}{% set ns.a = l %}x")
    cyclic = []
    cyclic.append(cyclic)
    with_parameter = TemplateCompiled("{{ x|length }}")
    for _ in range(2_000):
        in_template.render()
        with_parameter.render(x=cyclic)
    before = resident_kb()
    for _ in range(20_000):
        in_template.render()
        with_parameter.render(x=cyclic)
    # Leaking cost about 1 KB per pair of renders: 20 MB here.
    assert resident_kb() - before < 2_000
