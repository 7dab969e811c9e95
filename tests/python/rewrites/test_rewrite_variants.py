"""The variant rewrite on containers built from Olvex text (parse, build,
type), and through the fetch driver on DuckDB."""

import pytest

from fetch.fetch_support import attributes, built, load_catalogue
from sql_support import duckdb_rows
from velmora._engine.components.translator.fetch import fetch_sql_query
from velmora._engine.components.translator.rewrites import rewrite_variants as rv
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression, Feature
from velmora._engine.shared import context_state as cs
from velmora._engine.shared.enums import LanguageEnum as L

load_catalogue()


def typed(query):
    """The query's container typed as a whole; a VARIANT takes its base's
    type, so the base is typed first (feature literals followed)."""
    lf, _ = built(query)
    lf.set_language(L.DUCKDB)
    lf.infer_attributes(list(lf.keys()), follow_feature_literals=True)
    return lf


def container(query):
    """The typed container of the query, its final nodes the names after
    SELECT (which a bare name does not carry through the parse)."""
    lf = typed(query)
    lf.set_final_nodes(selection(query))
    return lf


def selection(query):
    return [name.strip().upper() for name in query.rsplit("SELECT", 1)[1].split(",")]


def shape(lf, names):
    """name -> (function, {parameter: its text}) for the named features."""
    out = {}
    for name in names:
        f = lf.get(name)
        out[name] = None if f is None else (f.function, {p: rv.serialize_expr(e, lf) for p, e in f.params.items()})
    return out


def literal(lf, name):
    """The text of the literal a constant feature holds."""
    return next(iter(shape(lf, [name])[name][1].values()))


# F reads the variant V of B, which replaces X by Y; B reads X and Z.
WORKED = ("WITH x := 1, y := 10, z := 100, b := x + z, v := VARIANT(b REPLACING FEATURE x WITH y), f := v * 2 "
          "SELECT f")


def test_a_container_without_variants_is_left_alone():
    lf = container("WITH a := 2, b := a * 3 SELECT b")
    before = lf.to_dict()
    cs.reset_context_state()
    rv.rewrite_variants(lf)
    assert lf.to_dict() == before
    assert "rewrite_variants" not in cs.get_output_data().get("default", {})


def test_worked_example_makes_the_variant_its_base_with_the_replacement():
    lf = container(WORKED)
    two = shape(lf, ["F"])["F"][1]["expr2"]
    rv.rewrite_variants(lf)
    assert shape(lf, ["V", "B", "F"]) == {
        "V": ("ADD", {"expr1": "Y", "expr2": "Z"}),   # B's computation, reading Y for X
        "B": ("ADD", {"expr1": "X", "expr2": "Z"}),   # the base itself unchanged
        "F": ("MULTIPLY", {"expr1": "V", "expr2": two}),
    }
    assert not any(name.startswith(("Y__CTX", "Z__CTX")) for name in lf.keys())  # equal to Y and Z: merged


def test_one_feature_under_two_contexts_gets_one_copy_each():
    lf = container("WITH x := 1, y := 10, w := 20, z := 100, b := x + z, c := b * 2, "
                   "v1 := VARIANT(c REPLACING FEATURE x WITH y), v2 := VARIANT(c REPLACING FEATURE x WITH w) "
                   "SELECT c, v1, v2")
    rv.rewrite_variants(lf)
    two = shape(lf, ["C"])["C"][1]["expr2"]
    assert shape(lf, ["V1", "V2", "B__CTX_X_Y", "B__CTX_X_W", "C", "B"]) == {
        "V1": ("MULTIPLY", {"expr1": "B__CTX_X_Y", "expr2": two}),
        "V2": ("MULTIPLY", {"expr1": "B__CTX_X_W", "expr2": two}),
        "B__CTX_X_Y": ("ADD", {"expr1": "Y", "expr2": "Z"}),
        "B__CTX_X_W": ("ADD", {"expr1": "W", "expr2": "Z"}),
        "C": ("MULTIPLY", {"expr1": "B", "expr2": two}),
        "B": ("ADD", {"expr1": "X", "expr2": "Z"}),
    }


def test_a_replacement_the_base_never_reads_changes_nothing_but_the_variant():
    lf = container("WITH x := 1, q := 5, z := 100, b := x + z, v := VARIANT(b REPLACING FEATURE q WITH z) "
                   "SELECT b, v")
    rv.rewrite_variants(lf)
    assert shape(lf, ["V", "B"]) == {"V": ("ADD", {"expr1": "X", "expr2": "Z"}), "B": ("ADD", {"expr1": "X", "expr2": "Z"})}
    assert not any("__CTX_" in name for name in lf.keys())


def test_a_literal_replacement():
    lf = container("WITH x := 1, z := 100, b := x + z, v := VARIANT(b REPLACING FEATURE x WITH 7) SELECT v")
    rv.rewrite_variants(lf)
    function, params = shape(lf, ["V"])["V"]
    assert function == "ADD" and params["expr2"] == "Z" and params["expr1"].startswith("#") and params["expr1"].endswith("_7")


def test_a_variant_of_a_variant_reads_as_the_innermost_base_with_the_outer_replacements():
    lf = container("WITH x := 1, y := 10, w := 20, z := 100, b := x + z, "
                   "v := VARIANT(b REPLACING FEATURE x WITH y), vv := VARIANT(v REPLACING FEATURE x WITH w) "
                   "SELECT vv")
    rv.rewrite_variants(lf)
    assert shape(lf, ["VV"])["VV"] == ("ADD", {"expr1": "W", "expr2": "Z"})


def test_the_analysis_is_written_as_debug_output():
    cs.reset_context_state()
    cs.set_output_data_stack("r")
    rv.rewrite_variants(container(WORKED))
    text = cs.get_output_data()["r"]["rewrite_variants"]
    lines = text.split("\n")
    assert lines[:2] == ["", "*** Decluttered Node Info:"]
    v = lines.index("V:")
    assert lines[v + 1:v + 4] == ["  original_name: V", "  level: 1", "  function: ADD"]
    assert lines[v + 4:v + 6] == ["  original_parameters: ['X', 'Z']", "  transformed_parameters: ['Y', 'Z']"]
    formula = next(line for line in lines[v:] if line.startswith("  formula: "))[len("  formula: "):]
    assert formula.startswith("ADD(") and f"  hash: {rv.hash_str(formula)}" in lines[v:]
    # The replacement Y is read outside the variant's context: it has no copy.
    y = lines.index("Y:")
    assert not any(line.startswith("  equivalent_nodes") for line in lines[y:lines.index("", y + 1)])
    assert not any(line.startswith("Y__CTX_") for line in lines)


# ------------------------------------------------------------------ through the fetch driver

def run(query):
    selected = selection(query)
    result = fetch_sql_query(attributes(selected), typed(query).clone(), language=L.DUCKDB, reference="default")
    return result, selected


def test_two_contexts_on_duckdb():
    result, selected = run(
        "WITH price := 10, qty := 3, total := price * qty, p2 := 20, q2 := 5, "
        "v1 := VARIANT(total REPLACING FEATURE price WITH p2), "
        "v2 := VARIANT(total REPLACING FEATURES price, qty WITH p2, q2), "
        "margin := total - 1, v3 := VARIANT(margin REPLACING FEATURE qty WITH q2) "
        "SELECT total, v1, v2, margin, v3")
    rows = duckdb_rows(result.query)
    # total = 10 * 3; v1 = 20 * 3; v2 = 20 * 5; margin = 30 - 1; v3 = 10 * 5 - 1
    assert [row[-5:] for row in rows] == [(30, 60, 100, 29, 49)], result.query
    assert [name for name, _ in result.outputs] == selected


def test_literal_replacement_on_duckdb():
    result, _ = run("WITH a := 4, b := a * a + 1, v := VARIANT(b REPLACING FEATURE a WITH 3) SELECT b, v")
    assert [row[-2:] for row in duckdb_rows(result.query)] == [(17, 10)], result.query


def test_an_array_outside_the_variant_keeps_reading_the_plain_features():
    # ARR itself is selected plainly: its items must not pick up the copy
    # of B made for the variant.
    query = "WITH x := 1, y := 10, b := x + 1, arr := ARRAY[x, b], v := VARIANT(arr REPLACING FEATURE x WITH y) " \
            "SELECT arr, v"
    lf = container(query)
    rv.rewrite_variants(lf)
    assert shape(lf, ["ARR", "V"]) == {"ARR": ("ARRAY_CONSTRUCTOR", {"expressions": '["X", "B"]'}),
                                       "V": ("ARRAY_CONSTRUCTOR", {"expressions": '["Y", "B__CTX_X_Y"]'})}
    result, _ = run(query)
    assert [row[-2:] for row in duckdb_rows(result.query)] == [([1, 2], [10, 11])], result.query


def test_a_selected_variant_merged_into_another_becomes_a_copy_of_it():
    # V1 and V2 compute the same: the analysis keeps one node (V1) and V2,
    # still a VARIANT after the copies are stored, is found through V1's
    # equivalent nodes.
    query = "WITH x := 1, y := 10, z := 100, b := x + z, v1 := VARIANT(b REPLACING FEATURE x WITH y), " \
            "v2 := VARIANT(b REPLACING FEATURE x WITH y) SELECT v1, v2"
    lf = container(query)
    rv.rewrite_variants(lf)
    assert shape(lf, ["V1", "V2"]) == {"V1": ("ADD", {"expr1": "Y", "expr2": "Z"}),
                                       "V2": ("ADD", {"expr1": "Y", "expr2": "Z"})}
    assert lf.get("V2").name == "V2"
    result, _ = run(query)
    assert [row[-2:] for row in duckdb_rows(result.query)] == [(110, 110)], result.query


def test_feature_dicts_of_the_container():
    lf = container("WITH x := 1, y := 10, w := 20, z := 100, b := x + z, "
                   "v := VARIANT(b REPLACING FEATURE x WITH y), vv := VARIANT(v REPLACING FEATURE x WITH w) "
                   "SELECT vv")
    # A variant of a variant reads as the innermost base with the outer
    # variant's replacements.
    assert rv._dag_with_variants_get_feature_dict("VV", lf) == {
        "name": "B", "function": "ADD", "parameters": ["X", "Z"], "replacements": {"X": "W"}}
    assert rv._dag_with_variants_get_feature_dict('["B"]', lf) == {"function": '["B"]'}
    assert rv._dag_with_variants_get_parameters("X", lf)[0].startswith("#")
    assert rv._dag_with_variants_get_replacements("B", lf) == {}
    assert rv._dag_with_variants_get_function("V", lf) == "ADD"


def test_a_variant_without_origins_becomes_a_copy_of_its_base():
    # The macro rewrites build such variants; the text has no form for them.
    lf = container("WITH x := 1, z := 100, b := x + z SELECT b")
    lf["V0"] = Feature(name="V0", function="VARIANT",
                       params={"base": Expression.Identifier("B"), "origin": ArrayExpr(value=[]),
                               "replacement": ArrayExpr(value=[])})
    lf.set_final_nodes(["V0"])
    rv.rewrite_variants(lf)
    assert shape(lf, ["V0", "B"]) == {"V0": ("ADD", {"expr1": "X", "expr2": "Z"}),
                                      "B": ("ADD", {"expr1": "X", "expr2": "Z"})}
    # The copy's parameters are its own: later rewrites change them in place.
    lf.get("V0").params["expr2"] = Expression.Identifier("X")
    assert shape(lf, ["B"])["B"] == ("ADD", {"expr1": "X", "expr2": "Z"})
