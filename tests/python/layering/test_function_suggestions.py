"""Near names for a function the request calls but cannot resolve."""

import difflib
import random

import pytest

from layering_support import container, feature
from velmora._engine.components.registry import features as lookup
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry

PREFIXES = ("ARRAY_", "LIST_", "STRING_", "JSON_", "EXTERNAL_", "SOURCE_")
SUFFIXES = ("_END", "_START", "_KEY", "_KEYS", "_POS")


def reference_score(attempted, candidate):
    """The score as the host's own difflib computes it, step by step."""
    a, c = attempted.upper(), candidate.upper()
    s = difflib.SequenceMatcher(None, a, c).ratio()
    longest = max(len(attempted), len(candidate))
    if longest > 0 and abs(len(attempted) - len(candidate)) / longest > 0.5:
        s *= 0.7
    for p in PREFIXES:
        if a.startswith(p) and c.startswith(p):
            s *= 1.2
        elif a.startswith(p) or c.startswith(p):
            s *= 0.9
    for x in SUFFIXES:
        if a.endswith(x) and c.endswith(x):
            s *= 1.1
    if a and len(set(a) & set(c)) / len(set(a)) > 0.8:
        s *= 1.1
    return min(s, 1.0)


@pytest.mark.parametrize(
    "attempted, candidate, expected",
    [
        ("array_lenght", "ARRAY_LENGTH", 1.0),
        ("LEN", "LENGTH", 2 / 3 * 1.1),
        ("SUM", "ARRAY_SUM", 0.5 * 0.7 * 0.9 * 1.1),
        ("LIST_SUM", "ARRAY_SUM", 8 / 17 * 0.9 * 0.9),
        ("CONCAT_WS", "CONCAT", 0.8),
        ("", "", 1.0),
        ("", "SUM", 0.0),
        ("sum", "SUM", 1.0),
    ],
)
def test_scores_of_the_documented_pairs(attempted, candidate, expected):
    assert lookup.calculate_function_similarity_score(attempted, candidate) == pytest.approx(expected, abs=1e-12)


def test_scores_match_the_host_matcher_bit_for_bit():
    rng = random.Random(7)
    alphabet = "ABCDEFGH_ßé"
    pairs = [("ARRAY_SLICE", "REPLACE"), ("JSON_KEYS", "JSON_KEY"), ("ß", "SS")]
    for _ in range(400):
        a = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 12)))
        c = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 12)))
        pairs.append((rng.choice(PREFIXES) + a if rng.random() < 0.3 else a, c + rng.choice(SUFFIXES)))
    # Long candidates: frequent characters are left out of the block search.
    for _ in range(40):
        pairs.append(("".join(rng.choice("AB_") for _ in range(30)), "".join(rng.choice("ABC_") for _ in range(260))))
    for a, c in pairs:
        assert lookup.calculate_function_similarity_score(a, c) == reference_score(a, c), (a, c)


def udfs(*names):
    return container(*[feature(n, "UDF") for n in names])


def test_the_candidates_are_the_registry_names_aliases_and_callable_features():
    alias_holder = "QZ_SUGGEST_HOLDER"
    registry = get_global_function_registry()
    if registry.get_function(alias_holder, none_if_not_found=True) is None:
        registry.register_function(FunctionConfig(name=alias_holder, aliases=["QZ_SUGGEST_ALIAS"]))
    lf = container(feature("VL.U.F", "UDF"), feature("VL.U.M", "MACRO"), feature("VL.U.X", "ADD"))
    names = lookup.get_all_available_function_names(lf)
    assert names == sorted(set(names))
    assert {"ADD", alias_holder, "QZ_SUGGEST_ALIAS", "VL.U.F", "VL.U.M"} <= set(names)
    assert "VL.U.X" not in names


def test_ranking_main_pass_backup_pass_and_cap():
    # REPLACE scores 0.7368..., REPLACE_X 0.6667...: nothing reaches the main
    # pass, and the backup pass rejects REPLACE for a SLICE name.
    lf = udfs("REPLACE", "REPLACE_X", "ARRAY_SLICE", "SLICE")
    assert lookup.suggest_similar_function_names("REPLACESLICE", lf) == ["REPLACE_X"]

    # Six strong candidates: the five best, ties in ascending name order.
    strong = udfs("QZWORDA", "QZWORDB", "QZWORDC", "QZWORDD", "QZWORDE", "QZWORDF", "QZWOXX")
    assert lookup.suggest_similar_function_names("QZWORDZ", strong) == ["QZWORDA", "QZWORDB", "QZWORDC",
                                                                         "QZWORDD", "QZWORDE"]
    assert lookup.suggest_similar_function_names("QZWORDZ", strong, max_suggestions=0) == []

    # One strong candidate: the backup candidates follow it, best first;
    # with two strong ones there is no backup pass.
    assert [lookup.calculate_function_similarity_score("QZWORDSY", n) for n in ("QZWORDSX", "QZWORD_QQ", "QZWOXXSX")
            ] == pytest.approx([0.9625, 12 / 17, 0.625])
    assert lookup.suggest_similar_function_names("QZWORDSY", udfs("QZWOXXSX", "QZWORD_QQ", "QZWORDSX")) == [
        "QZWORDSX", "QZWORD_QQ"]
    assert lookup.suggest_similar_function_names("QZWORDSY", udfs("QZWORSY", "QZWORD_QQ", "QZWORDSX")) == [
        "QZWORSY", "QZWORDSX"]


def test_a_pending_call_is_recognised_by_its_exact_name():
    def pending(name, function_param):
        return feature(name, "POTENTIAL_MACRO_OR_UDF", params={"function": function_param})

    assert lookup.is_potential_function_call_error("F", container(feature("x"))) == (False, None)
    lf = container(pending("x", Expression.Identifier("F")), pending("y", Expression.Identifier("F")),
                   pending("z", Expression.LiteralVarchar("G")))
    assert lookup.is_potential_function_call_error("F", lf) == (True, "F")
    assert lookup.is_potential_function_call_error("f", lf) == (False, None)
    assert lookup.is_potential_function_call_error("G", lf) == (False, None)


def test_type_suggestions_are_a_fresh_fixed_list():
    first = lookup.suggest_similar_types("VARCHAR")
    assert first == ["BIGINT", "DOUBLE", "VARCHAR", "BOOLEAN", "TIMESTAMP", "DATE", "ARRAY(BIGINT)"]
    first.append("X")
    assert lookup.suggest_similar_types("") == first[:-1]
