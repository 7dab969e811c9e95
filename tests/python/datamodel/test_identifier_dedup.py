"""Deduplication of identifier expressions with the data model's own class."""

import pytest

from velmora._engine.datamodel.expr_and_features.classes import IdentifierExpr, LiteralExpr
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import deduplicate_identifier_expr_preserve_order


def test_first_identifier_of_each_name_survives_as_the_same_object():
    a, b, a_again = IdentifierExpr(value="A"), IdentifierExpr(value="B"), IdentifierExpr(value="A")
    result = deduplicate_identifier_expr_preserve_order([a, b, a_again])
    assert [e.value for e in result] == ["A", "B"]
    assert result[0] is a and result[1] is b


@pytest.mark.parametrize("intruder", ["A", LiteralExpr(value=1)])
def test_other_items_are_refused(intruder):
    with pytest.raises(ApplicationException) as info:
        deduplicate_identifier_expr_preserve_order([IdentifierExpr(value="A"), intruder])
    assert info.value.code == "IMPOSSIBLE-TO-DEDUPLICATE"
    assert "ITEM-IS-NOT-AN-IDENTIFIER-EXPR" in info.value.message
