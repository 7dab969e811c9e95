"""The rules of the data type, feature status, function category and dialect enumerations."""

import pytest

from velmora._engine.shared.enums import (
    DataTypeEnum as T,
    FeatureStatusEnum as S,
    FunctionCategoryEnum as C,
    LanguageEnum,
)
from velmora._engine.shared.exceptions import ApplicationException


@pytest.mark.parametrize("member, shown", [
    (T.BIGINT, "BIGINT"), (T.VARCHAR, "VARCHAR"), (T.ARRAYBIGINT, "ARRAY<BIGINT>"), (T.ARRAY, "ARRAY<>"),
    (T.ARRAYARRAYGENERIC, "ARRAY<ARRAY<GENERIC>>"), (T.ARRAYARRAYUNSPECIFIED, "ARRAY<ARRAY<UNSPECIFIED>>"),
])
def test_display_name(member, shown):
    assert member.display_name == shown


def test_subsets_are_fresh_lists_of_members():
    first = T.subset("expr")
    assert first == [T.BIGINT, T.DOUBLE, T.VARCHAR, T.BOOLEAN] and all(type(m) is T for m in first)
    first.append(T.INT)
    assert len(T.subset("expr")) == 4
    assert len(T.subset("numeric")) == 7
    scalars = T.subset("all_scalars")
    assert len(scalars) == 37
    assert scalars[22:24] == [T.UDF, T.MACRO] and scalars[21] is T.ENTITY
    assert scalars[-4:] == [T.VARIANT, T.PREPARED_STATEMENT, T.MACRO, T.UDF]


@pytest.mark.parametrize("name", ["Numeric", "", "lists"])
def test_unknown_subset_is_a_missing_key(name):
    with pytest.raises(KeyError) as caught:
        T.subset(name)
    assert caught.value.args == (name,)


def test_typelist_pairs_run_both_ways():
    pairs = T.all_types_to_typelists()
    assert len(pairs) == 23 and list(pairs)[:2] == [T.TINYINT, T.SMALLINT] and list(pairs)[-1] is T.TYPE
    for scalar, listed in pairs.items():
        assert T.type_to_typelist(scalar) is listed
        assert T.typelist_to_type(listed) is scalar
    pairs.clear()
    assert len(T.all_types_to_typelists()) == 23
    assert T.type_to_typelist(T.UNSPECIFIED) is T.ARRAYUNSPECIFIED


@pytest.mark.parametrize("member, code", [
    (T.ARRAYBIGINT, "TYPE-ALREADY-LIST-TYPE"),
    (T.ARRAYARRAYGENERIC, "TYPE-ALREADY-LIST-TYPE"),
    (T.ARRAYTINYINT, "TYPE-NOT-IN-SUBSET-LIST"),
    (T.ARRAYUNSPECIFIED, "TYPE-NOT-IN-SUBSET-LIST"),
    (T.BITSTRING, "TYPE-NOT-IN-SUBSET-LIST"),
])
def test_type_to_typelist_failures(member, code):
    with pytest.raises(ApplicationException) as caught:
        T.type_to_typelist(member)
    wording = "is already a list type" if code == "TYPE-ALREADY-LIST-TYPE" else "is not in subset('list')"
    assert caught.value.code == code
    assert caught.value.message == f"Type type_={member!r} {wording}"


@pytest.mark.parametrize("member", [T.ARRAYARRAYGENERIC, T.ARRAYGENERIC, T.BIGINT])
def test_typelist_to_type_failure(member):
    with pytest.raises(ApplicationException) as caught:
        T.typelist_to_type(member)
    assert caught.value.code == "LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS"
    assert caught.value.message == f"ListType type_={member!r} is not in all_types_to_typelists()"


@pytest.mark.parametrize("call", [
    lambda: T.type_to_typelist("BIGINT"),
    lambda: T.typelist_to_type(LanguageEnum.DUCKDB),
    lambda: T.subset(None),
    lambda: S.DEV.is_greater_than("TMP"),
    lambda: S.DEV.is_transition_allowed(LanguageEnum.SQL),
    lambda: S.is_mutable(LanguageEnum.SQL),
    lambda: C.category_name.fget("GROUP_BY"),
    lambda: LanguageEnum.get_sqlglot_name(S.DEV),
])
def test_arguments_of_another_kind_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_status_ranks():
    order = [S.TMP, S.DEV, S.HARD_DEPRECATED, S.DEPRECATED, S.BETA, S.ACTIVE]
    for i, a in enumerate(order):
        for j, b in enumerate(order):
            assert a.is_greater_than(b) is (i > j)


def test_mutability_and_required_fields():
    for status in S:
        mutable = status in (S.TMP, S.DEV)
        assert status.is_mutable() is mutable
        fields = status.required_fields()
        assert fields == ([] if mutable else ["owner", "notification_email", "description"])
        assert fields is not status.required_fields()


def test_transitions():
    allowed = {
        S.DEV: {S.BETA, S.ACTIVE, S.DEPRECATED},
        S.BETA: {S.ACTIVE, S.DEPRECATED},
        S.ACTIVE: {S.DEPRECATED},
        S.DEPRECATED: {S.HARD_DEPRECATED},
    }
    for current in S:
        for new in S:
            assert current.is_transition_allowed(new) is (new in allowed.get(current, set())), (current, new)


@pytest.mark.parametrize("member, category, subcategory", [
    (C.ARRAY_OF_ROWS__INDEXING, "ARRAY_OF_ROWS", "INDEXING"),
    (C.DATE_AND_TIME__ARITHMETIC_DATE, "DATE_AND_TIME", "ARITHMETIC_DATE"),
    (C.WINDOW_FUNCTION__COLLECTION, "WINDOW_FUNCTION", "COLLECTION"),
    (C.GROUP_BY, "GROUP_BY", None),
    (C.ARRAY_OF_ROWS, "ARRAY_OF_ROWS", None),
])
def test_category_parts(member, category, subcategory):
    assert member.category_name == category
    assert member.subcategory_name == subcategory


def test_sqlglot_names():
    names = {m: m.get_sqlglot_name() for m in LanguageEnum if m.name in
             ("DUCKDB", "TRINO", "BIGQUERY", "SNOWFLAKE", "DATAFUSION")}
    assert list(names.values()) == ["DuckDB", "Trino", "BigQuery", "Snowflake", "DataFusion"]
    for member in (LanguageEnum.OLVEX, LanguageEnum.SQL, LanguageEnum.DATAFUSION_ARROW, LanguageEnum.QUERYPLAN):
        with pytest.raises(ApplicationException) as caught:
            member.get_sqlglot_name()
        assert caught.value.code == "LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT"
        assert caught.value.message == f"Language LanguageEnum.{member.name} not supported by SQLGlot"
