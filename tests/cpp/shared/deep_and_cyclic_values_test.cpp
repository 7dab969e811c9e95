// Values nested deeper than the engine walks, and values that contain
// themselves: every walk ends in RecursionError at the documented depth (never
// a stack overflow), dropping any depth is safe, and cycles are freed by the
// CycleScope that saw them closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "shared/deep_copy.hpp"
#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/list_utils.hpp"
#include "shared/name_hash.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

// `levels` containers, each holding the next; the innermost holds 1.
Value nested(int levels, bool tuples = false) {
    Value v(1);
    for (int i = 0; i < levels; ++i) v = tuples ? Value::tuple({v}) : Value::list({v});
    return v;
}

TEST(DeepValues, EveryWalkStopsAtTheLimitWithRecursionError) {
    const Value at_limit = nested(kMaxNestingDepth), past = nested(kMaxNestingDepth + 1);
    const Value deep_tuple = nested(kMaxNestingDepth + 1, true);
    const std::pair<const char*, std::function<void(const Value&)>> walks[] = {
        {"repr", [](const Value& v) { py_repr(v); }},
        {"deep copy", [](const Value& v) { deep_copy(v); }},
        {"json", [](const Value& v) { sorted_pretty_json(v); }},
        {"flatten", [](const Value& v) { flatten_nested_array(v); }},
    };
    for (const auto& [name, walk] : walks) {
        EXPECT_NO_THROW(walk(at_limit)) << name;
        EXPECT_THROW(walk(past), RecursionError) << name;
    }
    EXPECT_TRUE(at_limit == nested(kMaxNestingDepth));
    EXPECT_THROW((void)(past == nested(kMaxNestingDepth + 1)), RecursionError);
    EXPECT_NO_THROW(nested(kMaxNestingDepth, true).hash());
    EXPECT_THROW(deep_tuple.hash(), RecursionError);
    EXPECT_THROW(deep_tuple.hashable(), RecursionError);
    EXPECT_THROW(alphanum_hash(Value::tuple({past})), RecursionError);
}

// A copy shares nothing with the original, and what the original reaches
// twice (or from inside itself) the copy reaches twice as one container:
// over enough containers that the copy's memo grows several times.
TEST(DeepValues, ACopyKeepsTheSharingAndCyclesOfTheOriginal) {
    Value shared = Value::list({Value(1)});
    Value root = Value::dict();
    for (int i = 0; i < 5000; ++i) {
        Value entry = Value::dict();
        entry.as_dict().set(Value("own"), Value::list({Value(i)}));
        entry.as_dict().set(Value("shared"), shared);
        root.as_dict().set(Value("e" + std::to_string(i)), entry);
    }
    root.as_dict().set(Value("self"), root);
    root.as_dict().set(Value::tuple({Value("t"), Value(1)}), Value::tuple({Value(2)}));

    const Value copy = deep_copy(root);
    EXPECT_NE(copy.identity(), root.identity());
    EXPECT_EQ(copy.as_dict().get_or(Value("self")).identity(), copy.identity());
    const Value* first = copy.as_dict().get_text("e0");
    const Value* last = copy.as_dict().get_text("e4999");
    ASSERT_TRUE(first && last);
    const Value copied_shared = first->as_dict().get_or(Value("shared"));
    EXPECT_NE(copied_shared.identity(), shared.identity());
    EXPECT_EQ(last->as_dict().get_or(Value("shared")).identity(), copied_shared.identity());
    EXPECT_EQ(last->as_dict().get_or(Value("own")), Value::list({Value(4999)}));
    EXPECT_EQ(copy.as_dict().get_or(Value::tuple({Value("t"), Value(1)})), Value::tuple({Value(2)}));
    EXPECT_EQ(py_repr(root.as_dict().get_or(Value("e7"))), py_repr(copy.as_dict().get_or(Value("e7"))));

    // Changing the copy leaves the original as it was.
    copied_shared.items().push_back(Value(2));
    first->as_dict().set(Value("added"), Value(true));
    EXPECT_EQ(shared.items().size(), 1u);
    EXPECT_FALSE(root.as_dict().get_text("e0")->as_dict().contains(Value("added")));
    EXPECT_EQ(last->as_dict().get_or(Value("shared")), Value::list({Value(1), Value(2)}));
}

// Objects of many classes, more than a copy remembers how to reach: each
// class that copies itself does so through its own face (placed after a
// member, so not at the start of the object), any other is shared as it is.
template <int N>
struct Marked : Object {
    std::string type_name() const override { return "Marked"; }
    int marker = N;
};
template <int N>
struct SelfCopying : Marked<N>, DeepCopyable {
    Value deep_copy(DeepCopyMemo& memo) const override {
        auto out = std::make_shared<SelfCopying<N>>();
        memo.remember(memo_identity(), out);
        return Value(out);
    }
};

template <int... N>
void add_objects(ValueList& out, std::integer_sequence<int, N...>) {
    (out.push_back(Value(std::make_shared<SelfCopying<N>>())), ...);
    (out.push_back(Value(std::make_shared<Marked<N>>())), ...);
}

TEST(DeepValues, EachObjectCopiesItselfOrIsSharedWhateverClassesCameBefore) {
    ValueList objects;
    add_objects(objects, std::make_integer_sequence<int, 40>{});
    const Value original = Value::list(objects);
    for (int round = 0; round < 3; ++round) {
        const Value copy = deep_copy(original);
        ASSERT_EQ(copy.items().size(), objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const Object* before = objects[i].as_object().get();
            const Object* after = copy.items()[i].as_object().get();
            EXPECT_EQ(typeid(*after), typeid(*before)) << i;
            const auto* copied = dynamic_cast<const DeepCopyable*>(after);
            if (i < 40) {
                ASSERT_NE(copied, nullptr) << i;
                EXPECT_NE(after, before) << i;
            } else {
                EXPECT_EQ(after, before) << i;
            }
        }
    }
}

TEST(DeepValues, AMillionLevelsAreDroppedWithoutRecursion) {
    for (bool tuples : {false, true}) {
        Value v = nested(1'000'000, tuples);
        EXPECT_THROW(py_repr(v), RecursionError);
    }
    // Through maps and alternating kinds too.
    Value v(1);
    for (int i = 0; i < 1'000'000; ++i) {
        Value d = Value::dict();
        d.as_dict().set(Value("k"), i % 2 ? Value::list({v}) : v);
        v = d;
    }
    v = Value();
    SUCCEED();
}

TEST(CyclicValues, PrintAsTheHostPrintsThem) {
    Value list = Value::list({Value(1)});
    list.items().push_back(list);
    EXPECT_EQ(py_repr(list), "[1, [...]]");
    Value dict = Value::dict();
    dict.as_dict().set(Value("self"), dict);
    dict.as_dict().set(Value("in"), Value::tuple({list, dict}));
    EXPECT_EQ(py_repr(dict), "{'self': {...}, 'in': ([1, [...]], {...})}");
    // A container shown twice, not inside itself, prints in full both times.
    Value shared = Value::list({Value(2)});
    EXPECT_EQ(py_repr(Value::list({shared, shared})), "[[2], [2]]");
    list.items().clear();
    dict.as_dict().clear();
}

TEST(CyclicValues, DistinctSelfContainingListsFailToCompareButEqualThemselves) {
    Value a = Value::list({Value(1)}), b = Value::list({Value(1)});
    a.items().push_back(a);
    b.items().push_back(b);
    EXPECT_THROW((void)(a == b), RecursionError);
    EXPECT_TRUE(a == a);
    // The depth counter is back at zero after the failure.
    EXPECT_NO_THROW(py_repr(nested(kMaxNestingDepth)));
    a.items().clear();
    b.items().clear();
}

// An object that shows the collector the value it holds.
class Box : public Object {
public:
    explicit Box(Value held) : held_(std::move(held)) {}
    std::string type_name() const override { return "Box"; }
    void for_each_value(const std::function<void(const Value&)>& visit) const override { visit(held_); }
    void clear_values() override { held_ = Value(); }

private:
    Value held_;
};

// Closes `changed` -> `added` and names it, as the template engine does.
void link(const Value& changed, const Value& added) {
    note_cycle_candidate(changed, added);
    changed.items().push_back(added);
}

TEST(CycleScope, FreesCyclesNoLongerReferencedFromOutside) {
    std::weak_ptr<Sequence> self_loop, ring;
    {
        CycleScope scope;
        Value a = Value::list(), b = Value::list(), c = Value::list({Value("payload")});
        link(a, a);
        link(b, c);
        link(c, b);
        // Through an object, and a map key that counts twice (entry and index).
        Value d = Value::dict();
        d.as_dict().set(Value::tuple({Value(std::make_shared<Box>(b))}), Value(1));
        link(c, d);
        self_loop = a.sequence();
        ring = b.sequence();
    }
    EXPECT_TRUE(self_loop.expired());
    EXPECT_TRUE(ring.expired());
}

TEST(CycleScope, KeepsWhatIsStillInUseAndHandsItToTheEnclosingScope) {
    std::weak_ptr<Sequence> watched;
    {
        CycleScope outer;
        Value kept;
        {
            CycleScope inner;
            Value a = Value::list({Value("x")});
            link(a, a);
            kept = Value::list({a});  // referenced from outside the cycle
            watched = a.sequence();
        }
        ASSERT_FALSE(watched.expired());
        EXPECT_EQ(py_repr(kept), "[['x', [...]]]");
        kept = Value();
        EXPECT_FALSE(watched.expired());  // still a cycle until the outer scope ends
    }
    EXPECT_TRUE(watched.expired());
}

TEST(CycleScope, ChangesOutsideAnyScopeAreNotTracked) {
    Value a = Value::list();
    link(a, a);
    std::weak_ptr<Sequence> watched = a.sequence();
    {
        CycleScope scope;
    }
    EXPECT_FALSE(watched.expired());
    a.items().clear();
}

}  // namespace
}  // namespace velmora
