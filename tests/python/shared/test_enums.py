"""The vocabulary's enumerations as the interpreter sees them."""

import enum
import json
import pickle

import pytest

from velmora._engine import _core
from velmora._engine.shared import enums
from velmora._engine.shared.enums import (
    BetterEnum,
    CteTypeEnum,
    DataTypeEnum,
    FeatureStatusEnum,
    FunctionCategoryEnum,
    LanguageEnum,
    QueryClauseEnum,
    QueryModeEnum,
    RestrictionEnum,
)
from velmora._engine.shared.exceptions import ApplicationException

ENUMERATIONS = [
    "FeatureStatusEnum", "OlvexActionType", "FunctionCategoryEnum", "FunctionSubcategoryEnum",
    "InferenceModeEnum", "CteTypeEnum", "LiteralStatusEnum", "ExpressionTypeEnum", "QueryModeEnum",
    "EvaluationModeEnum", "DataTypeEnum", "RestrictionEnum", "LanguageEnum", "AddOutputMode",
    "StylisticFormEnum", "ChainingOperatorEnum", "QueryClauseEnum", "QuoteStyleEnum", "TokenTypeEnum",
]
ALL_MEMBERS = [m for name in ENUMERATIONS for m in getattr(enums, name)]


def test_module_defines_the_nineteen_in_order_from_the_core_tables():
    defined = [n for n, v in vars(enums).items() if isinstance(v, type) and issubclass(v, BetterEnum) and v is not BetterEnum]
    assert defined == ENUMERATIONS == _core.shared.enums.enum_names()
    for name in ENUMERATIONS:
        cls = getattr(enums, name)
        assert cls.__bases__ == (BetterEnum,)
        assert [m.name for m in cls] == _core.shared.enums.enum_member_names(name)
    assert len(DataTypeEnum) == 78 and len(FunctionCategoryEnum) == 82
    assert list(DataTypeEnum)[0] is DataTypeEnum.EXCEPTION and list(DataTypeEnum)[-1] is DataTypeEnum.GUESS
    assert [m.value for m in QueryClauseEnum] == [
        "CONST", "WITH", "SELECT", "FROM", "FOR", "WHERE", "ORDER_BY", "LIMIT", "OFFSET"]


@pytest.mark.parametrize("member", ALL_MEMBERS, ids=repr)
def test_member_is_its_name_text(member):
    assert isinstance(member, str)
    assert member.value == member.name == member
    assert hash(member) == hash(member.name)
    qualified = f"{type(member).__name__}.{member.name}"
    assert str(member) == format(member) == f"{member}" == "%s" % member == "{}".format(member) == qualified
    assert repr(member) == f"<{qualified}: '{member.name}'>"
    # The core links every class: members cross in as members and come back as the same objects.
    assert _core.shared.printed_form(member) == repr(member)
    assert type(member).from_string(member.name) is member


def test_member_and_name_text_are_interchangeable():
    by_member = {DataTypeEnum.VARCHAR: 1}
    by_text = {"VARCHAR": 2}
    assert by_member["VARCHAR"] == 1 and by_text[DataTypeEnum.VARCHAR] == 2
    assert RestrictionEnum.DUCKDB == LanguageEnum.DUCKDB and QueryModeEnum.SQL == LanguageEnum.SQL
    assert "-".join([CteTypeEnum.STANDARD, "x"]) == "STANDARD-x"
    assert "/* " + CteTypeEnum.FINAL == "/* FINAL"
    assert f"{CteTypeEnum.STANDARD:>22}" == "  CteTypeEnum.STANDARD"
    assert json.dumps({LanguageEnum.DUCKDB: [DataTypeEnum.BIGINT]}) == '{"DUCKDB": ["BIGINT"]}'
    assert pickle.loads(pickle.dumps(LanguageEnum.TRINO)) is LanguageEnum.TRINO


def test_lookups_by_name_and_by_value_fail_with_distinct_kinds():
    assert LanguageEnum["DUCKDB"] is LanguageEnum("DUCKDB") is LanguageEnum.DUCKDB
    with pytest.raises(KeyError):
        LanguageEnum["duckdb"]
    with pytest.raises(ValueError):
        LanguageEnum("duckdb")


@pytest.mark.parametrize("text", [
    "DUCKDB",
    "LanguageEnum.DUCKDB",
    "<LanguageEnum.DUCKDB: 'DUCKDB'>",
    "DataTypeEnum.DUCKDB",
    "<LanguageEnum.DUCKDB: 'DUCKDB'> and more",
    "<Other.DUCKDB: 'NOT_COMPARED'>",
    "LanguageEnum.DUCKDB.EXTRA",
    LanguageEnum.DUCKDB,
])
def test_from_string_reads_each_written_form(text):
    assert LanguageEnum.from_string(text) is LanguageEnum.DUCKDB


@pytest.mark.parametrize("text", ["duckdb", " DUCKDB", "", "<LanguageEnum.DUCKDB: ''>", "DUCKDB ", ".DUCKDB"])
def test_from_string_without_a_known_form_is_an_engine_error(text):
    with pytest.raises(ApplicationException) as caught:
        LanguageEnum.from_string(text)
    assert caught.value.code == "STRING-DOES-NOT-MATCH-ANY-KNOWN-ENUM-FORMAT"
    assert caught.value.message == f"String '{text}' does not match any known enum format."
    assert caught.value.location is None and caught.value.extensions is None


def test_from_string_member_part_is_looked_up_by_the_enumeration_itself():
    with pytest.raises(KeyError, match="DUCKDB"):
        DataTypeEnum.from_string("LanguageEnum.DUCKDB")
    with pytest.raises(KeyError):
        DataTypeEnum.from_string("<DataTypeEnum.NOPE: 'NOPE'>")
    with pytest.raises(TypeError):
        LanguageEnum.from_string(None)


def test_from_string_on_an_enumeration_without_an_engine_table():
    class ListenerContext(BetterEnum):
        FIRST = enum.auto()
        SECOND = enum.auto()

    assert ListenerContext.SECOND.value == "SECOND"
    assert ListenerContext.from_string("X.SECOND") is ListenerContext.SECOND
    assert ListenerContext.from_string("FIRST") is ListenerContext.FIRST
    with pytest.raises(KeyError):
        ListenerContext.from_string("X.THIRD")
    with pytest.raises(ApplicationException):
        ListenerContext.from_string("THIRD")


def test_has_value():
    assert DataTypeEnum.has_value("VARCHAR") and DataTypeEnum.has_value(DataTypeEnum.VARCHAR)
    assert DataTypeEnum.has_value(enums.ExpressionTypeEnum.ARRAY)
    assert not DataTypeEnum.has_value("varchar") and not DataTypeEnum.has_value("")
    with pytest.raises(TypeError):
        DataTypeEnum.has_value(1)


def test_generate_next_value_returns_the_name_and_checks_its_arguments():
    assert BetterEnum._generate_next_value_("NAME", 1, 0, []) == "NAME"
    for bad in [(1, 1, 0, []), ("N", "1", 0, []), ("N", 1, 0.0, []), ("N", 1, 0, ())]:
        with pytest.raises(TypeError):
            BetterEnum._generate_next_value_(*bad)
