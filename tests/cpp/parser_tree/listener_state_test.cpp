// The listener state read through tree nodes, as the C++ listener reads it:
// the same hashes and records as through node values.
#include <gtest/gtest.h>

#include "parser/listener_seam.hpp"
#include "parser/model/feature_record.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

ParseNode first_of_class(const ParseTree& tree, std::string_view cls) {
    for (uint32_t i = 0; i < tree.size(); ++i)
        if (tree.node(i).class_name() == cls) return tree.node(i);
    return ParseNode();
}

TEST(ListenerStateOnNodes, RegistersLiteralsAndDisplaysThemByHash) {
    auto tree = run_native_parse("A + 'x'", "expression", false).tree();
    ParseNode literal = first_of_class(*tree, "StringLiteral");
    GlobalListenerState state(std::make_shared<CppContexts>());
    const std::string h = state.get_hash_and_log(literal, "StringLiteral");
    EXPECT_EQ(h, state.get_hash(node_value(literal)));
    EXPECT_EQ(py_repr(state.get_value(AntlrSetValue::REGISTER_TOKEN, h)),
              "[{'function': 'FEATURE_LITERAL', 'value': 'x', 'type': 'StringLiteral'}]");
    EXPECT_EQ(state.display_feature(literal), h);
    EXPECT_EQ(state.display_feature(literal, false, true), "x");

    ParseNode sum = first_of_class(*tree, "ArithmeticBinary");
    const std::string sum_hash = state.get_hash_and_log(sum, "QueryLiteral");
    Value stored = state.get_value(AntlrSetValue::REGISTER_TOKEN, sum_hash).items().at(0);
    // The node itself is stored, as the one value object of that node.
    const Value& value = *FeatureRecord::held_by(stored)->get(RecordKey::value);
    EXPECT_EQ(node_of(value), sum);
    EXPECT_EQ(value.as_object(), node_value(sum).as_object());
    EXPECT_EQ(state.display_feature(first_of_class(*tree, "ColumnReference"), true), std::nullopt);
}

TEST(ListenerStateOnNodes, AFeatureNameMustAlreadyBeAText) {
    auto tree = run_native_parse("A", "expression", false).tree();
    GlobalListenerState state(std::make_shared<CppContexts>());
    try {
        state.get_hash_and_log(tree->root(), "FeatureLiteral");
        FAIL() << "a node is no feature name";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "VALUE-MUST-BE-STR");
        EXPECT_TRUE(e.message().ends_with("must be a str, not type(value)=<class 'TreeNode'>")) << e.message();
    }
    EXPECT_TRUE(state.values().as_dict().empty());
}

// The state finds its contexts quickly by remembering where they sit; what
// it remembers must never outlive a change of the store.
TEST(ListenerStateOnNodes, ContextsAreFoundWhateverTheStoreWentThrough) {
    using C = AntlrSetValue;
    GlobalListenerState a;
    GlobalListenerState b;
    a.set_value(C::OWNER, Value("o"));
    a.set_value(C::CONTEXT, Value("c"));
    a.set_value(C::TAGS, Value("t"));
    b.set_value(C::TAGS, Value("other"));
    // Two states read in turn on one thread.
    EXPECT_EQ(a.get_value(C::TAGS), Value("t"));
    EXPECT_EQ(b.get_value(C::TAGS), Value("other"));
    EXPECT_TRUE(b.get_value(C::OWNER).is_none());
    EXPECT_EQ(a.get_value(C::OWNER), Value("o"));
    // A drop moves the contexts stored after it.
    a.drop_value(C::OWNER);
    EXPECT_TRUE(a.get_value(C::OWNER).is_none());
    EXPECT_EQ(a.get_value(C::CONTEXT), Value("c"));
    EXPECT_EQ(a.get_value(C::TAGS), Value("t"));
    // A store the host hands over, keyed by the contexts' names, and changed
    // after it was handed over.
    Value store = Value::dict();
    store.as_dict().set(Value("TAGS"), Value("named"));
    a.set_values(store);
    EXPECT_EQ(a.get_value(C::TAGS), Value("named"));
    EXPECT_TRUE(a.get_value(C::CONTEXT).is_none());
    store.as_dict().set(Value("OWNER"), Value("late"));
    EXPECT_EQ(a.get_value(C::OWNER), Value("late"));
    a.set_value(C::INSIDE_SQL_QUERY, Value(true));
    a.set_value(C::CONTEXT, Value("skipped inside a query"));
    EXPECT_TRUE(a.get_value(C::CONTEXT).is_none());
    a.init_values();
    EXPECT_TRUE(a.get_value(C::TAGS).is_none());
    a.set_value(C::CONTEXT, Value("kept"));
    EXPECT_EQ(a.get_value(C::CONTEXT), Value("kept"));
}

// Inside a nested query a stored record gains the query's name; a record the
// caller still holds elsewhere is left as it was.
TEST(ListenerStateOnNodes, NestedTaggingLeavesAHeldRecordAlone) {
    using C = AntlrSetValue;
    GlobalListenerState state;
    state.set_value(C::NESTED_QUERY_NAME, Value("q"));
    Value held = make_dict({{"function", Value("FEATURE_LITERAL")}});
    state.set_value(C::REGISTER_FEATURE, held, std::string("h1"));
    state.set_value(C::REGISTER_FEATURE, make_dict({{"function", Value("FEATURE_OR_FIELD_LITERAL")}}), std::string("h2"));
    EXPECT_EQ(py_repr(held), "{'function': 'FEATURE_LITERAL'}");
    EXPECT_EQ(py_repr(state.get_value(C::REGISTER_FEATURE, std::string("h1"))),
              "[{'function': 'FEATURE_LITERAL', 'nested_query_name': 'q'}]");
    EXPECT_EQ(py_repr(state.get_value(C::REGISTER_FEATURE, std::string("h2"))),
              "[{'function': 'FIELD_LITERAL', 'nested_query_name': 'q'}]");
}

// A feature-or-field kind becomes the feature kind outside a nested query
// and the field kind inside one, whether its text is interned or not.
TEST(ListenerStateOnNodes, FeatureOrFieldKindsResolveHoweverTheirTextIsHeld) {
    using C = AntlrSetValue;
    for (bool nested : {false, true}) {
        GlobalListenerState state;
        if (nested) state.set_value(C::NESTED_QUERY_NAME, Value("q"));
        int n = 0;
        for (const char* kind : {"FEATURE_OR_FIELD_IDENTIFIER", "FEATURE_OR_FIELD_LITERAL", "OTHER_LITERAL"}) {
            for (const Value& function : {Value(kind), Value::interned(kind)}) {
                const std::string hash = "h" + std::to_string(n++);
                state.set_value(C::REGISTER_TOKEN, make_dict({{"function", function}}), hash);
                const Value stored = state.get_value(C::REGISTER_TOKEN, hash).items().at(0);
                std::string expected = kind;
                if (expected == "FEATURE_OR_FIELD_IDENTIFIER") expected = nested ? "FIELD_IDENTIFIER" : "FEATURE_IDENTIFIER";
                if (expected == "FEATURE_OR_FIELD_LITERAL") expected = nested ? "FIELD_LITERAL" : "FEATURE_LITERAL";
                EXPECT_EQ(*FeatureRecord::held_by(stored)->get(RecordKey::function), Value(expected))
                    << kind << " nested " << nested;
            }
        }
    }
}

// A statement's store serves the next one emptied: nothing of the first
// statement may show through in the second, and what others still hold of
// it (a record, a list, the store itself) is left as it was.
TEST(ListenerStateOnNodes, EachStatementStartsFromAnEmptyStoreWhateverTheLastOneLeft) {
    using C = AntlrSetValue;
    GlobalListenerState state;
    auto record = [](const char* function) { return make_dict({{"function", Value(function)}}); };
    auto fill_first = [&] {
        state.set_value(C::REGISTER_TOKEN, record("A"), std::string("h1"));
        state.set_value(C::REGISTER_TOKEN, record("B"), std::string("h2"));
        state.set_value(C::REGISTER_FEATURE, record("C"), std::string("h3"));
        state.set_value(C::SELECT_FEATURE, Value("x"), std::string("h1"));
        state.set_value(C::FEATURE_COMMENTS, Value("note"), std::string("h1"));
    };
    auto fill_second = [&] {
        state.set_value(C::REGISTER_TOKEN, record("D"), std::string("h9"));
        state.set_value(C::REGISTER_FEATURE, record("E"), std::string("h3"));
        state.set_value(C::SELECT_FEATURE, Value("y"), std::string("h2"));
    };
    const std::string second = "{<AntlrSetValueEnum.REGISTER_TOKEN: 'REGISTER_TOKEN'>: {'h9': [{'function': 'D'}]}, "
                               "<AntlrSetValueEnum.REGISTER_FEATURE: 'REGISTER_FEATURE'>: {'h3': [{'function': 'E'}]}, "
                               "<AntlrSetValueEnum.SELECT_FEATURE: 'SELECT_FEATURE'>: {'h2': ['y']}}";
    for (int round = 0; round < 3; ++round) {
        fill_first();
        const Value held_record = state.get_value(C::REGISTER_TOKEN, std::string("h1")).items().at(0);
        const Value held_list = state.get_value(C::REGISTER_FEATURE, std::string("h3"));
        state.init_values();
        EXPECT_TRUE(state.values().as_dict().empty());
        fill_second();
        EXPECT_EQ(py_repr(state.values()), second);
        EXPECT_EQ(py_repr(held_record), "{'function': 'A'}");
        EXPECT_EQ(py_repr(held_list), "[{'function': 'C'}]");
        state.init_values();
    }
    // A store someone holds is theirs to keep.
    fill_second();
    const Value held_store = state.values();
    state.init_values();
    EXPECT_EQ(py_repr(held_store), second);
    EXPECT_TRUE(state.values().as_dict().empty());
    fill_first();
    EXPECT_EQ(py_repr(held_store), second);
}

}  // namespace
}  // namespace velmora
