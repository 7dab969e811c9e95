import pytest

from velmora._engine.datamodel.functions import ordering
from velmora._engine.shared.enums import FunctionCategoryEnum as F
from velmora._engine.shared.enums import FunctionSubcategoryEnum as S


def test_table():
    order = ordering.get_display_order()
    assert len(order) == 69 and order == ordering._DISPLAY_ORDER
    assert order[0] is F.CORE__SEMANTICS and order[-1] is F.BUSINESS__SIMULATIONS
    again = ordering.get_display_order()
    assert again == order and again is not order
    again.clear()
    assert len(ordering.get_display_order()) == 69
    assert len(set(F) - set(order)) == 13


def test_member_positions():
    assert [ordering.get_member_display_order(m) for m in (F.CORE__SEMANTICS, F.BUSINESS__SIMULATIONS, F.UDF)] == [
        0, 68, 69]
    assert all(ordering.get_member_display_order(m) == i for i, m in enumerate(ordering._DISPLAY_ORDER))


@pytest.mark.parametrize(
    "member, expected",
    [(F.MATH__ROUNDING, 5), (F.MATH__BUCKETING, 5), (F.STRING__HASH, 7), (F.PERMISSION, 17), (F.GROUP_BY, 13)],
)
def test_category_positions(member, expected):
    assert ordering.get_category_display_order(member) == expected


@pytest.mark.parametrize(
    "category, subcategory, expected",
    [
        (F.MATH__ROUNDING, None, 9999),
        (F.MATH__ROUNDING, S.DEFAULT, 11),
        (F.CONDITIONAL, S.DEFAULT, 0),
        (F.ARRAY_OF_ROWS, S.DEFAULT, 1),
    ],
)
def test_subcategory_positions(category, subcategory, expected):
    assert ordering.get_subcategory_display_order(category, subcategory) == expected
    assert ordering.get_subcategory_display_order(category=category, subcategory=subcategory) == expected


def test_builders_return_one_table_each():
    cats = ordering._build_category_order()
    assert cats is ordering._build_category_order()
    assert list(cats)[:3] == ["CORE", "SOURCE", "CONDITIONAL"] and len(cats) == 17
    subs = ordering._build_subcategory_order()
    assert subs["ARRAY_OF_ROWS"] == {"INDEXING": 0} and "JSON" not in subs
    members = ordering._build_member_order()
    assert members[F.JSON] == 40 and len(members) == 69


@pytest.mark.parametrize(
    "call",
    [
        lambda: ordering.get_member_display_order("CORE__SEMANTICS"),
        lambda: ordering.get_category_display_order(None),
        lambda: ordering.get_subcategory_display_order(F.MATH__ROUNDING, "DEFAULT"),
        lambda: ordering.get_subcategory_display_order("MATH__ROUNDING", None),
    ],
)
def test_arguments_of_the_wrong_kind(call):
    with pytest.raises(TypeError):
        call()
