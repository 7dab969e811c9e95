// Walks a query's native tree with the statement listener and reads back
// what the walk stored: the records of one function, the key of the node a
// text names, the tokens under a key.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "parser/contexts/context_functions.hpp"
#include "parser/listener/custom_listener.hpp"
#include "parser/model/feature_record.hpp"
#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

// Values print as the host prints them in failure messages.
inline void PrintTo(const Value& v, std::ostream* os) { *os << py_repr(v); }

}  // namespace velmora

namespace velmora::testing_listener {

// A parsed record as the map the host reads; any other value as it is.
inline Value as_map(const Value& v) {
    const FeatureRecord* record = FeatureRecord::held_by(v);
    return record ? record->to_dict() : v;
}
// The same for each item of a list.
inline Value as_maps(const Value& list) {
    if (!list.is_list()) return list;
    Value out = Value::list();
    for (const Value& item : list.items()) out.items().push_back(as_map(item));
    return out;
}

struct Walk {
    std::shared_ptr<ParseTree> tree;
    std::shared_ptr<const ParseScopes> scopes = std::make_shared<CppContexts>();
    std::unique_ptr<GlobalListenerState> state;
    NoOpDebuggerSink sink;
    std::unique_ptr<CustomOlvexListener> listener;

    // The walk of `query` (cleaned as a request's text is); throws what the
    // walk throws. `engine_state`: the state is one the engine makes for its
    // own walks, whose records no one reads once they are listed.
    // `reading`: the strategy of the walk, instead of the engine's native one.
    explicit Walk(const std::string& query, const ListenerHandlerTable& table = listener_handlers(),
                  bool engine_state = false, std::shared_ptr<const ParseScopes> reading = nullptr) {
        NativeParse parse = run_native_parse(clean_query(query), "multiStatement", false);
        if (!parse.errors().empty()) throw std::runtime_error("syntax error: " + parse.errors().front().message);
        tree = parse.tree();
        if (reading) scopes = std::move(reading);
        state = std::make_unique<GlobalListenerState>(scopes);
        if (engine_state) state->set_records_end_with_listing();
        listener = std::make_unique<CustomOlvexListener>(*state, sink, Value::list(), scopes, table);
        walk_tree(*listener, tree->root());
    }

    const Dict& store(AntlrSetValue context) const {
        static const Value empty = Value::dict();
        const Value* v = state->values().as_dict().get(set_value_member(context));
        return v != nullptr && v->is_dict() ? v->as_dict() : empty.as_dict();
    }

    // Every feature record of `function`, in declaration order, as the map
    // the host reads.
    std::vector<Value> features(const std::string& function) const {
        std::vector<Value> out;
        for (const auto& [hash, records] : store(AntlrSetValue::REGISTER_FEATURE).items())
            for (const Value& r : records.items())
                if (FeatureRecord::of_value(r)->is_text(RecordKey::function, function))
                    out.push_back(FeatureRecord::of_value(r)->to_dict());
        std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
            return a.as_dict().get_or(Value("declaration_order")).as_int() <
                   b.as_dict().get_or(Value("declaration_order")).as_int();
        });
        return out;
    }
    // The only record of `function`.
    Value feature(const std::string& function) const {
        std::vector<Value> all = features(function);
        EXPECT_EQ(all.size(), 1u) << "records of " << function;
        return all.empty() ? Value::dict() : all.front();
    }

    // The first rule node, in tree order, of that class and (cleaned) text.
    ParseNode find(std::string_view class_name, std::string_view text) const {
        for (uint32_t i = 0; i < tree->size(); ++i) {
            ParseNode n = tree->node(i);
            if (n.is_rule() && n.class_name() == class_name && n.text() == text) return n;
        }
        ADD_FAILURE() << "no " << class_name << " node with text " << text;
        return ParseNode();
    }
    std::string hash(std::string_view class_name, std::string_view text) const {
        return scopes->get_hash(find(class_name, text));
    }
    Value key(std::string_view class_name, std::string_view text) const { return Value(hash(class_name, text)); }
    // The key of a text logged as a token (a unit, a query, a feature name).
    static Value text_key(std::string_view text) { return Value(node_hash_of_text(text)); }
    // The tokens logged under a key.
    Value tokens(const std::string& key) const {
        return as_maps(store(AntlrSetValue::REGISTER_TOKEN).get_or(Value(key), Value::list()));
    }
};

// Identifiers and types belong to the statement handlers; these stand-ins
// give them token records, so that expressions over them have plain keys.
inline void identifier_stand_in(CustomOlvexListener& l, const ParseNode& ctx) { l.register_literal(ctx); }
inline void type_stand_in(CustomOlvexListener& l, const ParseNode& ctx) { l.log_token(ctx, "TypeLiteral"); }

inline const ListenerHandlerTable& table_with_stand_ins() {
    static const ListenerHandlerTable table = [] {
        ListenerHandlerTable t = listener_handlers();
        t.replace_exit("FeatureIdentifierDefault", &identifier_stand_in);
        t.replace_exit("FieldIdentifierDefault", &identifier_stand_in);
        t.replace_exit("StandaloneType", &type_stand_in);
        return t;
    }();
    return table;
}

// The user error the walk of `query` stops with; a test failure (and an
// empty error) when the walk goes through.
inline UserException refusal(const std::string& query, const ListenerHandlerTable& table = table_with_stand_ins()) {
    try {
        Walk w(query, table);
    } catch (const UserException& e) {
        return e;
    }
    ADD_FAILURE() << "the walk of " << query << " must stop with a user error";
    return UserException("", "");
}

// The keys of the nodes of a class and text, as the records name them.
inline Value lit(const Walk& w, std::string_view text) { return w.key("IntegerLiteral", text); }
inline Value str(const Walk& w, std::string_view text) { return w.key("StringLiteral", text); }
inline Value id(const Walk& w, std::string_view text) { return w.key("FeatureIdentifierDefault", text); }
inline Value field(const Walk& w, std::string_view text) { return w.key("FieldIdentifierDefault", text); }

// One row of a record table: an expression, the function its record calls,
// its parameters (from the walk's keys) and its stylistic form ("" for none).
struct Case {
    std::string expression;
    std::string function;
    std::function<Value(const Walk&)> params;
    std::string form;
};

inline Value params_of(const Value& record) { return as_map(record).as_dict().get_or(Value("params")); }

inline std::vector<std::string> keys_of(const Value& record) {
    std::vector<std::string> out;
    for (const auto& [k, v] : as_map(record).as_dict().items()) out.push_back(k.as_str());
    return out;
}

inline Value strs(std::initializer_list<Value> items) { return Value::list(ValueList(items)); }

}  // namespace velmora::testing_listener
