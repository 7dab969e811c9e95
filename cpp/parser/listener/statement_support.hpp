// What the statement handler files share: the reads of the listener state
// that several statements make, the FROM record of a query, the feature list
// a defining action carries and the option list of EXPLAIN-like statements.
#pragma once

#include <optional>
#include <string>

#include "parser/listener/custom_listener.hpp"
#include "parser/model/feature_record.hpp"

namespace velmora {

// The value a context holds in the listener state, None when it holds none.
inline Value stored(const CustomOlvexListener& l, AntlrSetValue context) {
    return l.global_state().get_value(context);
}

// A text, or None.
inline Value text_value(const std::optional<std::string>& text) {
    if (text) return Value(*text);
    return Value();
}

// The value an action record holds under "action_type" for a kind.
inline Value action_kind(OlvexActionType type) { return enum_value(type); }

// Whether a context holds a value other than None.
inline bool holds(const CustomOlvexListener& l, AntlrSetValue context) {
    return l.global_state().peek_value(context) != nullptr;
}

// The namespace that names registered inside the current WITH definition,
// named query or FOR clause belong to ("MAIN" outside them).
std::string current_namespace(const CustomOlvexListener& l);
// The same as a str value.
Value current_namespace_value(const CustomOlvexListener& l);

// A dict entry as a list, or an empty list when the dict lacks it.
Value list_entry(const Value& dict, const char* key);

// Adds the four position keys of `ctx` to the dict `record`.
void add_positions(Value& record, const ParseNode& ctx);
void add_positions(Dict& record, const ParseNode& ctx);
// The same for a record known to hold none of them yet.
void append_positions(Dict& record, const ParseNode& ctx);
// The four position entries of `ctx` in a parsed record, each replaced in
// its place or appended.
void add_positions(FeatureRecord& record, const ParseNode& ctx);

// Sets `key` in `record` to the value a context holds, unless it holds None.
void set_if_held(const CustomOlvexListener& l, Value& record, const Value& key, AntlrSetValue context);

// Records the tables of the FROM clause of `ctx` (a query specification or a
// single CREATE FEATURE) and their aliases as QUERY_PROPERTIES_SUBQUERY;
// an alias that does not start with "_" is the user error
// "INVALID-ALIAS-NAME".
void register_tables_and_aliases_in_query_properties_subquery(CustomOlvexListener& l, const ParseNode& ctx);

// Every token and feature record the statement registered, tokens first,
// each a new dict naming its key as "feature_name" and carrying the comment
// stored for that key as "feature_comments". `statement` is the statement's
// node (an alternative of the statement rule): at the top of the text, in a
// state whose records end with their listing, the records themselves are
// completed and listed when nothing else holds them.
Value create_features(const CustomOlvexListener& l, const ParseNode& statement);

// The options of the statement's parenthesised option list, by option name:
// "FORMAT" and "LANGUAGE" texts, "VERBOSE" true, "INCLUDE", "EXCLUDE" and
// "COLUMNS" lists of (expression text, alias text or None).
Value extract_explain_options(const CustomOlvexListener& l, const ParseNode& ctx);

// PI, E, NULL, CURRENT_TIMESTAMP ...: a name written in a query that reads as
// a call, never as a feature.
bool is_built_in_constant(std::string_view name);

}  // namespace velmora
