/*
 * Pins down the list and dict helpers by comparing their results with literal values, mostly
 * through Value equality or py_repr. Inputs come from texts() where plain strings are enough, and
 * from Ident objects where deduplication needs an item with a type name and a value attribute. The
 * refusals are fixed as well: a wrong container or item kind raises TypeError, a list that
 * contains itself raises ValueError, and identifier deduplication wraps its faults in one
 * ApplicationException.
 */
#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

Value texts(std::initializer_list<const char*> items) {
    ValueList out;
    for (const char* s : items) out.emplace_back(s);
    return Value::list(std::move(out));
}

TEST(ListUtils, GetItemAtIdxNeverCountsFromTheEnd) {
    Value arr = texts({"a", "b"});
    // Index 2 is one past the end, and -1 would give "b" if it counted from the end; both must
    // give the default "d".
    const std::vector<std::pair<int64_t, Value>> cases = {{0, Value("a")}, {1, Value("b")}, {2, Value("d")}, {-1, Value("d")}};
    for (const auto& [idx, expected] : cases) EXPECT_EQ(get_item_at_idx(arr, idx, Value("d")), expected) << idx;
    // Without a default, a missing index gives None. A tuple is refused even though it has an item
    // at index 0.
    EXPECT_TRUE(get_item_at_idx(Value::list(), 0).is_none());
    EXPECT_THROW(get_item_at_idx(Value::tuple({Value(1)}), 0), TypeError);
}

TEST(ListUtils, EmptyDictIfNone) {
    EXPECT_EQ(py_repr(empty_dict_if_none(Value("k"), Value())), "{}");
    // Only None is dropped: 0 is falsy but still goes under its key.
    EXPECT_EQ(py_repr(empty_dict_if_none(Value("k"), Value(0))), "{'k': 0}");
}

TEST(ListUtils, DeduplicatePreserveOrder) {
    EXPECT_EQ(deduplicate_preserve_order(texts({"A", "B", "A", "C"})), texts({"A", "B", "C"}));
    // Host equality: 1, 1.0 and True are one element; the first survives.
    Value mixed = deduplicate_preserve_order(Value::list({Value(1), Value(1.0), Value(true), Value("1"), Value()}));
    // The repr shows which of the three equal items survived, which comparing Values could not
    // tell.
    EXPECT_EQ(py_repr(mixed), "[1, '1', None]");
    EXPECT_THROW(deduplicate_preserve_order(Value::list({Value::list()})), TypeError);
}

// An object whose type name and value are chosen by the case. Passing "LiteralExpr" gives one that
// differs from an identifier by its type name alone. The expected error texts contain its repr,
// such as LiteralExpr('a').
class Ident : public Object {
public:
    explicit Ident(Value value, std::string type = "IdentifierExpr") : value_(std::move(value)), type_(std::move(type)) {}
    std::string type_name() const override { return type_; }
    std::string repr() const override { return type_ + "(" + py_repr(value_) + ")"; }
    bool get_attr(std::string_view name, Value& out) const override {
        // A None value is reported as a missing attribute and out is left alone; this is how a
        // case builds an identifier that has no value.
        if (name != "value" || value_.is_none()) return false;
        out = value_;
        return true;
    }

private:
    Value value_;
    std::string type_;
};

TEST(ListUtils, DeduplicateIdentifierExprKeepsFirstPerValue) {
    // a1 and a2 hold equal values in separate objects, so the pointer checks below prove that the
    // first one is kept.
    auto a1 = std::make_shared<Ident>(Value("a")), b = std::make_shared<Ident>(Value("b")),
         a2 = std::make_shared<Ident>(Value("a"));
    Value out = deduplicate_identifier_expr_preserve_order(Value::list({Value(a1), Value(b), Value(a2)}));
    ASSERT_EQ(out.items().size(), 2u);
    EXPECT_EQ(out.items()[0].as_object(), a1);
    EXPECT_EQ(out.items()[1].as_object(), b);
}

TEST(ListUtils, DeduplicateIdentifierExprReportsEveryFaultAsOne) {
    // Each message embeds the repr of the whole input as arr and the repr of the inner exception
    // as e. Quoting follows Python's repr: a text containing single quotes, like the one about
    // 'x', is wrapped in double quotes, and the others in single quotes.
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value::list({Value("x")}),
         "Impossible to deduplicate arr=['x'] because e=ApplicationException(code='ITEM-IS-NOT-AN-IDENTIFIER-EXPR', "
         "message=\"item='x' is not an IdentifierExpr\")"},
        {Value::list({Value(std::make_shared<Ident>(Value()))}),
         "Impossible to deduplicate arr=[IdentifierExpr(None)] because "
         "e=ApplicationException(code='ITEM-IS-NOT-AN-IDENTIFIER-EXPR-OTHERWISE-IT-WOULD-HAVE-A-VALUE', "
         "message='item=IdentifierExpr(None) is not an IdentifierExpr otherwise it would have a value')"},
        {Value::list({Value(std::make_shared<Ident>(Value(3)))}),
         "Impossible to deduplicate arr=[IdentifierExpr(3)] because e=TypeError('IdentifierExpr value must be a str, "
         "not int')"},
        {Value::list({Value(std::make_shared<Ident>(Value("a"), "LiteralExpr"))}),
         "Impossible to deduplicate arr=[LiteralExpr('a')] because e=ApplicationException(code='ITEM-IS-NOT-AN-"
         "IDENTIFIER-EXPR', message=\"item=LiteralExpr('a') is not an IdentifierExpr\")"},
        {Value("not a list"), "Impossible to deduplicate arr='not a list' because e=TypeError('arr must be a list, not str')"},
    };
    for (const auto& [arr, message] : cases) {
        try {
            deduplicate_identifier_expr_preserve_order(arr);
            // Reached when nothing was thrown; the expected message then identifies the case.
            ADD_FAILURE() << message;
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "IMPOSSIBLE-TO-DEDUPLICATE");
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(ListUtils, RemoveNonesAndFlatten) {
    Value inner = Value::list({Value(2)});
    Value out = remove_nones(Value::list({Value(), Value(0), inner, Value(), Value("")}));
    EXPECT_EQ(py_repr(out), "[0, [2], '']");
    // The nested list is carried over as the same object, not as a copy.
    EXPECT_EQ(out.items()[1].identity(), inner.identity());

    // Lists are opened at any depth and an empty one adds nothing, but a tuple counts as a single
    // item.
    Value nested = Value::list({Value(1), Value::list({Value(2), Value::list({Value(3), Value::list({Value(4)})})}),
                                Value(5), Value::tuple({Value(6), Value(7)}), Value::list()});
    EXPECT_EQ(py_repr(flatten_nested_array(nested)), "[1, 2, 3, 4, 5, (6, 7)]");
    // The same list twice side by side is not a cycle, so a guard that refused every list met
    // before would fail here.
    Value shared = Value::list({Value("s")});
    EXPECT_EQ(py_repr(flatten_nested_array(Value::list({shared, shared}))), "['s', 's']");
    Value self = Value::list({Value(1)});
    self.items().push_back(self);
    EXPECT_THROW(flatten_nested_array(self), ValueError);
}

TEST(ListUtils, FlattenDictsLastValueWinsFirstPositionStays) {
    Value out = flatten_dicts(Value::list({make_dict({{"a", Value(1)}, {"b", Value(2)}}),
                                           make_dict({{"c", Value(3)}, {"a", Value(4)}}), Value::dict()}));
    // Comparing the repr checks key order as well as values: 'a' takes 4 from the second dict yet
    // stays ahead of 'b'.
    EXPECT_EQ(py_repr(out), "{'a': 4, 'b': 2, 'c': 3}");
    EXPECT_THROW(flatten_dicts(Value::list({make_dict({}), texts({"x"})})), TypeError);
}

TEST(ListUtils, ReplaceAndSubtract) {
    EXPECT_EQ(replace_item_by_items(texts({"A", "X", "B", "X"}), Value("X"), Value::list({Value(1), Value(2)})),
              Value::list({Value("A"), Value(1), Value(2), Value("B"), Value(1), Value(2)}));
    EXPECT_EQ(replace_item_by_items(texts({"X"}), Value("X"), Value::list()), Value::list());

    const Value main = texts({"A", "B", "A", "C"});
    const Value to_remove = texts({"A", "C", "D"});
    // Each entry to remove cancels one occurrence, counted from the front: the first A and the C
    // go, the second A stays, and D matches nothing.
    EXPECT_EQ(subtract_arrays_ordered(main, to_remove), texts({"B", "A"}));
    EXPECT_EQ(subtract_arrays_ordered(main, texts({"A", "A", "A"})), texts({"B", "C"}));
    EXPECT_EQ(subtract_arrays_all(main, to_remove), texts({"B"}));
    // Here the entries to remove may be of any kind shown, even a list; those that equal no item
    // have no effect. The ordered variant refuses such entries below.
    EXPECT_EQ(subtract_arrays_all(main, Value::list({Value(1), Value::list(), Value("B")})), texts({"A", "A", "C"}));

    EXPECT_THROW(subtract_arrays_ordered(Value::list({Value(1)}), texts({})), TypeError);
    EXPECT_THROW(subtract_arrays_ordered(texts({"A"}), Value::list({Value(1)})), TypeError);
    EXPECT_THROW(subtract_arrays_all(Value::list({Value()}), texts({})), TypeError);
    EXPECT_THROW(replace_item_by_items(texts({"A"}), Value(1), Value::list()), TypeError);
}

}  // namespace
}  // namespace velmora
