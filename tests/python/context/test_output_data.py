import contextvars

import pytest
import structlog

from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import AddOutputMode
from velmora._engine.shared.exceptions import ApplicationException


@pytest.fixture
def run():
    """Runs a test body in a context of its own."""
    return lambda fn: contextvars.Context().run(fn)


def test_modes_numbering_and_warnings(run):
    def body():
        cs.set_output_data_stack("default")
        cs.add_output_data("query_sql", "a")
        cs.add_output_data("query_sql", "b", mode=AddOutputMode.CREATE)
        with structlog.testing.capture_logs() as logs:
            cs.add_output_data("query_sql", "c", AddOutputMode.OVERWRITE)
        assert logs == [
            {
                "output_name": "query_sql",
                "namespace": "default",
                "event": "duplicate_output_name overwrites",
                "log_level": "debug",
            }
        ]
        cs.add_output_warning({"message": "w"})
        data = cs.get_output_data()
        names = list(data["default"])
        assert names[0] == "query_sql" and data["default"]["query_sql"] == "c"
        assert names[1].startswith("query_sql_") and len(names[1]) == len("query_sql_") + 8
        assert data["default"]["warnings"] == [{"message": "w"}]
        assert list(data) == ["default", "metadata"]
        assert data["metadata"]["numbering"] == [
            "default.query_sql",
            "default." + names[1],
            "default.query_sql",
            "default.warnings",
        ]
        assert cs.get_computations_tokens() == 3

        with pytest.raises(ApplicationException) as err:
            cs.add_output_data("query_sql", 1, AddOutputMode.APPEND)
        assert err.value.code == "OUTPUT-NOT-A-LIST"
        assert cs.get_output_data() == data

    run(body)


@pytest.mark.parametrize(
    "call",
    [
        lambda: cs.add_output_data("x", 1, "APPEND"),
        lambda: cs.add_output_data("x", 1, None),
        lambda: cs.add_output_data(1, 1),
        lambda: cs.add_output_warning(["not", "a", "map"]),
    ],
)
def test_wrong_kinds_are_refused_before_anything_is_stored(run, call):
    def body():
        with pytest.raises(TypeError):
            call()
        assert cs.get_output_data() == {}

    run(body)


def test_fresh_map_is_not_stored_and_debug_mode_copies_host_objects(run):
    class Snapshot:
        def __init__(self):
            self.items = [1]

    def body():
        fresh = cs.get_output_data()
        fresh["stray"] = {}
        assert cs.get_output_data() == {} and cs.get_computations_tokens() == 0

        live = Snapshot()
        cs.add_output_data("live", live)
        cs.cv_debug_mode.set(True)
        cs.add_output_data("copied", live)
        live.items.append(2)
        outputs = cs.get_output_data()["unknown"]
        assert outputs["live"] is live
        assert outputs["copied"] is not live and outputs["copied"].items == [1]

    run(body)


@pytest.mark.parametrize(
    "text",
    [
        "",
        "x",
        "SELECT 1",
        "\x7f\x01 control characters are ASCII too",
        "caf\u00e9",
        "\U0001f600 before ASCII text",
        "SELECT " + ", ".join(f"column_{i}" for i in range(300)),
        "a" * 100 + "\u00e9" + "b" * 100,  # a long block holding one other character
        "a" * 128 + "\u00e9" + "bcdefgh",  # past the long blocks, in a word
        "a" * 130 + "\u00e9",  # in the last bytes
    ],
    ids=lambda text: f"{len(text)}:{text[:12]!r}",
)
def test_texts_reach_the_outputs_unchanged(run, text):
    def body():
        cs.add_output_data("sql", text)
        cs.add_output_data("rows", text, AddOutputMode.APPEND)
        cs.cv_debug_mode.set(True)
        cs.add_output_data("copied", [text, {"k": text}])
        outputs = cs.get_output_data()["unknown"]
        assert type(outputs["sql"]) is str and outputs["sql"] == text
        assert outputs["rows"] == [text]
        assert outputs["copied"] == [text, {"k": text}]

    run(body)


def test_a_text_with_a_lone_surrogate_is_refused_before_anything_is_stored(run):
    def body():
        with pytest.raises(UnicodeEncodeError):
            cs.add_output_data("sql", "SELECT '\ud800'")
        assert cs.get_output_data() == {}

    run(body)


def test_local_features_output_names():
    assert cs._is_local_features_output("Local_Features create_query")
    assert not cs._is_local_features_output("query_sql")


def test_dump_needs_a_boolean_and_is_quiet_outside_local_runs(run, monkeypatch):
    monkeypatch.delenv("ENV", raising=False)

    def body():
        cs.add_output_data("a", "x")
        assert cs.write_output_to_files_if_local() is None
        assert cs.write_output_to_files_if_local(debug_mode=True) is None
        with pytest.raises(TypeError):
            cs.write_output_to_files_if_local(1)

    run(body)


def test_outputs_are_the_callers_own_objects_outside_debug_mode(run):
    def body():
        rows, warning = [1], {"message": "w"}
        cs.add_output_data("rows", rows)
        cs.add_output_warning(warning)
        rows.append(2)
        data = cs.get_output_data()
        assert data["unknown"]["rows"] == [1, 2] and data["unknown"]["rows"] is rows
        assert data["unknown"]["warnings"][0] is warning
        # The map handed out is the bound map: later writes show in it.
        assert cs.get_output_data() is data and cs.cv_output_data.get() is data
        cs.add_output_data("rows", 3, AddOutputMode.APPEND)
        assert rows == [1, 2, 3]

        cs.cv_debug_mode.set(True)
        cs.add_output_data("snapshot", rows)
        rows.append(4)
        assert data["unknown"]["snapshot"] == [1, 2, 3]

    run(body)


def test_a_map_the_host_binds_receives_the_engines_writes(run):
    def body():
        empty = {}
        cs.cv_output_data.set(empty)
        cs.add_output_data("first", 1)
        # An empty map may be another context's: the first entry goes into a map of this context's own.
        assert empty == {} and cs.get_output_data() is not empty

        bound = {"earlier": {"x": 1}}
        cs.cv_output_data.set(bound)
        cs.set_output_data_stack("default")
        cs.add_output_data("rows", 1, AddOutputMode.APPEND)
        cs.add_output_data("rows", 2, AddOutputMode.APPEND)
        cs.add_output_data("query_sql", "SELECT 1")
        assert bound == {
            "earlier": {"x": 1},
            "default": {"rows": [1, 2], "query_sql": "SELECT 1"},
            "metadata": {"numbering": ["default.rows", "default.query_sql"]},
        }
        assert cs.get_output_data() is bound and cs.get_computations_tokens() == 3
        with pytest.raises(ApplicationException):
            cs.add_output_data("query_sql", 3, AddOutputMode.APPEND)
        assert bound["default"]["query_sql"] == "SELECT 1"

        numbered = {"metadata": {}}
        cs._append_output_numbering_entry(numbered, "ns", "name")
        assert numbered == {"metadata": {"numbering": ["ns.name"]}}

    run(body)


def test_each_output_follows_the_levels_and_debug_flag_of_its_own_context():
    rows = [1]
    a, b = contextvars.Context(), contextvars.Context()

    def bind(level, debug):
        cs.set_output_data_stack(level)
        cs.cv_debug_mode.set(debug)

    a.run(bind, "a", False)
    b.run(bind, "b", True)
    # Interleaved on one thread: nothing read for one context may serve the other.
    for ctx in (a, b, a, b):
        ctx.run(cs.add_output_data, "rows", rows, AddOutputMode.APPEND)
    a_data, b_data = a.run(cs.get_output_data), b.run(cs.get_output_data)
    assert a_data == {"a": {"rows": [[1], [1]]}, "metadata": {"numbering": ["a.rows"]}}
    assert b_data == {"b": {"rows": [[1], [1]]}, "metadata": {"numbering": ["b.rows"]}}
    assert all(r is rows for r in a_data["a"]["rows"]) and all(r is not rows for r in b_data["b"]["rows"])

    def levels_and_flag_change_between_outputs():
        cs.set_output_data_stack("inner")
        cs.add_output_data("x", rows)
        token = cs.cv_debug_mode.set(True)
        cs.add_output_data("y", rows)
        cs.cv_debug_mode.reset(token)
        cs.pop_output_data_stack()
        cs.add_output_data("z", rows)

    a.run(levels_and_flag_change_between_outputs)
    assert a_data["a.inner"]["x"] is rows and a_data["a.inner"]["y"] == rows and a_data["a.inner"]["y"] is not rows
    assert a_data["a"]["z"] is rows
    assert a_data["metadata"]["numbering"] == ["a.rows", "a.inner.x", "a.inner.y", "a.z"]


def test_outputs_land_in_the_maps_the_host_holds_now(run):
    def body():
        cs.set_output_data_stack("default")
        cs.add_output_data("a", 1)
        data = cs.get_output_data()
        # The host replaces or drops the maps between two outputs.
        data["default"] = {}
        cs.add_output_data("b", 2)
        data["metadata"] = {"numbering": ["kept"]}
        cs.add_output_data("c", 3)
        data["metadata"]["numbering"] = []
        cs.add_output_data("d", 4, AddOutputMode.OVERWRITE)
        del data["metadata"]
        cs.add_output_data("e", 5)
        assert data == {"default": {"b": 2, "c": 3, "d": 4, "e": 5}, "metadata": {"numbering": ["default.e"]}}

        data.clear()
        cs.add_output_data("f", 6)
        fresh = cs.get_output_data()
        assert data == {} and fresh == {"default": {"f": 6}, "metadata": {"numbering": ["default.f"]}}
        fresh["default"] = ["not", "a", "map"]
        with pytest.raises(TypeError, match="the outputs of namespace default must be a dict"):
            cs.add_output_data("g", 7)

    run(body)


@pytest.mark.parametrize(
    "change",
    [
        lambda data: data.update({"default": {}}),
        lambda data: data.pop("default"),
        lambda data: data.__ior__({"default": {"x": 0}}),
        lambda data: data.popitem(),
        lambda data: data["metadata"].update(numbering=["kept"]),
        lambda data: data["metadata"].pop("numbering"),
        lambda data: (data["metadata"].clear(), data["metadata"].update({"numbering": ["kept"]})),
    ],
    ids=["update", "pop", "merge", "popitem", "metadata-update", "metadata-pop", "metadata-refilled"],
)
def test_an_output_lands_where_any_change_of_the_maps_leaves_them(run, change):
    def body():
        cs.set_output_data_stack("default")
        cs.add_output_data("a", 1)
        cs.add_output_data("b", 2)
        data = cs.get_output_data()
        old_outputs, old_numbering = data["default"], data["metadata"]["numbering"]
        change(data)
        cs.add_output_data("c", 3)
        outputs, numbering = data["default"], data["metadata"]["numbering"]
        assert outputs["c"] == 3 and numbering[-1] == "default.c"
        if outputs is not old_outputs:
            assert "c" not in old_outputs
        if numbering is not old_numbering:
            assert old_numbering == ["default.a", "default.b"]

    run(body)


def test_outputs_after_a_copied_context_or_a_reset_go_where_the_bindings_say(run):
    def body():
        cs.set_output_data_stack("default")
        cs.add_output_data("a", 1)
        cs.add_output_data("b", 2)
        before = cs.get_output_data()
        # A copy shares the bound map: its output lands there, and this context's next one after it.
        contextvars.copy_context().run(cs.add_output_data, "c", 3)
        cs.add_output_data("d", 4)
        assert before["metadata"]["numbering"] == ["default.a", "default.b", "default.c", "default.d"]

        cs.reset_context_state()
        cs.set_output_data_stack("default")
        cs.add_output_data("e", 5)
        after = cs.get_output_data()
        assert after is not before and after == {"default": {"e": 5}, "metadata": {"numbering": ["default.e"]}}
        assert list(before["default"]) == ["a", "b", "c", "d"]

    run(body)


@pytest.mark.parametrize(
    "change",
    [
        lambda data: None,
        lambda data: data.update({"outer": {}}),
        lambda data: data.pop("outer"),
        lambda data: data["metadata"].update(numbering=[]),
    ],
    ids=["untouched", "outer-replaced", "outer-dropped", "numbering-replaced"],
)
def test_outputs_after_a_nested_level_go_back_to_the_enclosing_maps_the_host_holds(run, change):
    def body():
        cs.set_output_data_stack("outer")
        cs.add_output_data("a", 1)
        data = cs.get_output_data()
        cs.set_output_data_stack("inner")
        cs.add_output_data("b", 2)
        # The host changes the enclosing namespace's maps while the nested level is open.
        change(data)
        cs.pop_output_data_stack()
        cs.add_output_data("c", 3)
        cs.add_output_data("d", 4)
        assert data["outer"]["c"] == 3 and data["outer"]["d"] == 4 and data["outer.inner"] == {"b": 2}
        assert data["metadata"]["numbering"][-2:] == ["outer.c", "outer.d"]
        # A level opened again with the same name takes the namespace's maps as they are now.
        cs.set_output_data_stack("inner")
        cs.add_output_data("e", 5)
        assert data["outer.inner"] == {"b": 2, "e": 5} and data["metadata"]["numbering"][-1] == "outer.inner.e"

    run(body)
