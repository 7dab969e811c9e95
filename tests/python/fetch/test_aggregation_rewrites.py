"""Aggregates sharing a group-by merged into one AGGREGATE feature and read
back by position, and the aggregates of a query written per array element
taking the SELECT's GROUP BY and WHERE; checked on the containers and run on
DuckDB against plain SQL."""

import pytest

from sql_support import duckdb_rows
from table_rewrite_support import (
    agg,
    array,
    container,
    ensure_library,
    feature,
    ident,
    lit,
    names,
    select,
)
from velmora._engine.components.translator.rewrites.agg_transform_rewrite import (
    _sanitize_nodes,
    agg_transform_rewrite,
)
from velmora._engine.components.translator.rewrites.full_table_rewrite import (
    _group_by_to_group_by_ref,
    feature_to_feature_ref,
    full_table_rewrite,
)
from velmora._engine.datamodel.expr_and_features.classes import Expression
from velmora._engine.datamodel.misc.QueryAttributes import QueryAttributes
from velmora._engine.shared.exceptions import UserException
from velmora._engine.shared.utils import alphanum_hash

ensure_library()


def base_rows():
    return [feature("A", "TR_ROWS", values=array(1, 2, 3, 4)), feature("B", "TR_GT", type_="BOOLEAN", a="A", b=lit(2))]


def functions(lf):
    return {name: f.function for name, f in lf.items()}


# ------------------------------------------------------------------ full table

def test_aggregates_without_group_by_merge_and_are_read_back_by_container_position():
    # Y comes first in the container: it gets position 1 whatever the names.
    lf = container(*base_rows(), agg("Y", "A"), agg("X", "A", function="AGG_TR_MAX"))
    full_table_rewrite(lf)
    merged = "AGGREGATE_" + alphanum_hash("")
    refs = [feature_to_feature_ref(n) for n in ("Y", "X")]
    assert refs == ["FEATURE_OR_FIELD_" + alphanum_hash(n) for n in ("Y", "X")]
    assert list(lf.keys()) == ["A", "B", "Y", "X", merged, *refs]
    aggregate = lf[merged]
    assert aggregate.function == "AGGREGATE"
    assert [item.get_value().name for item in aggregate.params["features"].get_inner_exprs()] == refs
    assert [lf[r].function for r in refs] == ["AGG_TR_SUM", "AGG_TR_MAX"]
    for name, position in (("Y", 1), ("X", 2)):
        reader = lf[name]
        assert reader.function == "EXTRACT"
        assert list(reader.params) == ["base", "fields", "positions", "as_fields", "mode"]
        assert reader.params["base"].get_value() == merged
        assert reader.params["positions"].get_value() == position
        assert reader.params["mode"].get_value() == "FUNCTION"
        assert reader.params["fields"].is_empty() and reader.params["as_fields"].is_empty()


@pytest.mark.parametrize("group_bys, merged", [
    ([("A", "B"), ("B", "A")], True),       # the order of the items does not matter
    ([("A",), ("A", "B")], False),
    ([("A",), ("A", "A")], False),          # a repeated item does
    ([("B",)], False),                      # a lone aggregate stays
])
def test_which_group_bys_merge(group_bys, merged):
    aggregates = [agg(f"S{i}", "A", *g) for i, g in enumerate(group_bys)]
    lf = container(*base_rows(), *aggregates)
    full_table_rewrite(lf)
    made = [n for n, f in lf.items() if f.function == "AGGREGATE"]
    assert bool(made) == merged
    assert all(lf[f"S{i}"].function == ("EXTRACT" if merged else "AGG_TR_SUM") for i in range(len(group_bys)))
    refs = {_group_by_to_group_by_ref(names(*g), lf) for g in group_bys}
    assert (len(refs) == 1) == (merged or len(group_bys) == 1)


def test_three_aggregates_of_one_group_and_an_existing_aggregate_feature():
    existing = feature("E", "AGGREGATE", group_by=names("B"), features=Expression.Empty())
    lf = container(*base_rows(), agg("S1", "A", "A"), agg("S2", "A", "A"), existing, agg("S3", "A", "A"),
                   agg("T", "A", "B"))
    full_table_rewrite(lf)
    by_a = lf["AGGREGATE_" + _group_by_to_group_by_ref(names("A"), lf)]
    assert len(by_a.params["features"].get_inner_exprs()) == 3
    assert [lf[n].params["positions"].get_value() for n in ("S1", "S2", "S3")] == [1, 2, 3]
    # The AGGREGATE feature over B is grouped with T like any aggregate.
    assert lf["E"].function == lf["T"].function == "EXTRACT"


def test_container_without_aggregates_is_unchanged():
    lf = container(*base_rows())
    full_table_rewrite(lf)
    assert functions(lf) == {"A": "TR_ROWS", "B": "TR_GT"}


def test_merged_aggregates_run_on_duckdb():
    lf = container(
        *base_rows(),
        feature("C", "TR_MUL", a="A", b=lit(10)),
        agg("TOTAL", "A", "B"),
        agg("TOP", "C", "B", function="AGG_TR_MAX"),
    )
    result = select(lf, ["B", "TOTAL", "TOP"])
    assert "AGGREGATE_" in result.query and "EXTRACT" not in result.query.split("END_OF_QUERY")[-1]
    expected = duckdb_rows("SELECT a > 2, SUM(a), MAX(a * 10) FROM range(1, 5) t(a) GROUP BY 1")
    assert sorted(duckdb_rows(result.query)) == sorted(expected), result.query


# ------------------------------------------------------------------ aggregation transform

def clauses(**kw):
    qa = {"select": [ident("A"), ident("B"), ident("A")]}
    qa.update(kw)
    return QueryAttributes(**qa)


def test_every_aggregate_takes_the_select_group_by_and_where():
    lf = container(*base_rows(), agg("S", "A", "A", where="B"), agg("M", "A", function="AGG_TR_MAX"))
    group_by = names("B")
    nodes = agg_transform_rewrite(lf, clauses(group_by=group_by, where=ident("W")))
    for name in ("S", "M"):
        assert lf[name].params["group_by"].get_inner_values() == ["B"]
        assert lf[name].params["where"].get_value() == "W"
    assert "FAKE_AGGREGATION_METRIC" not in lf
    assert nodes == ["A", "B", "W"]


def test_placeholder_metric_when_no_aggregate_and_final_nodes_from_the_clauses():
    lf = container(*base_rows())
    nodes = agg_transform_rewrite(lf, clauses(
        group_by=names("B"), where=ident("W"), having=ident("H"),
        order_by=[ident("B"), ident("C")]))
    fake = lf["FAKE_AGGREGATION_METRIC"]
    assert fake.function == "AGG_SUM"
    assert list(fake.params) == ["expr", "group_by", "where"]
    assert fake.params["expr"].get_value() == 1
    assert fake.params["group_by"].get_inner_values() == ["B"] and fake.params["where"].is_empty()
    assert nodes == ["A", "B", "W", "H", "C"]
    assert _sanitize_nodes(["A", "B", "A"]) == ["A", "B"]


@pytest.mark.parametrize("group_by", [None, names()])
def test_no_placeholder_metric_without_aggregates_nor_keys(group_by):
    # Without keys the elements are kept as they are: nothing to fold.
    lf = container(*base_rows())
    extra = {} if group_by is None else {"group_by": group_by}
    assert agg_transform_rewrite(lf, clauses(**extra)) == ["A", "B"]
    assert "FAKE_AGGREGATION_METRIC" not in lf
