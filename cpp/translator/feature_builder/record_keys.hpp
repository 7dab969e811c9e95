// Keys of the parsed feature records (and of the maps the builder writes),
// each made once: a lookup by a key written as text would build a fresh key
// on every call, and allocate one for the longer names. They are interned:
// a map that gains one of them copies no text.
#pragma once

#include "shared/value.hpp"

namespace velmora::record_keys {

inline const Value action_type = Value::interned("action_type");
inline const Value alias = Value::interned("alias");
inline const Value as_fields = Value::interned("as_fields");
inline const Value as_name = Value::interned("as_name");
inline const Value chaining_operator = Value::interned("chaining_operator");
inline const Value context = Value::interned("context");
inline const Value declaration_order = Value::interned("declaration_order");
inline const Value expression = Value::interned("expression");
inline const Value feature_absolute_name = Value::interned("feature_absolute_name");
inline const Value feature_name = Value::interned("feature_name");
inline const Value feature_used = Value::interned("feature_used");
inline const Value features = Value::interned("features");
inline const Value fields = Value::interned("fields");
inline const Value from = Value::interned("from");
inline const Value function = Value::interned("function");
inline const Value group_by = Value::interned("group_by");
inline const Value literal_text = Value::interned("literal_text");
inline const Value meta = Value::interned("meta");
inline const Value name = Value::interned("name");
inline const Value namespace_ = Value::interned("namespace");
inline const Value namespace_context = Value::interned("namespace_context");
inline const Value namespace_in = Value::interned("namespace_in");
inline const Value namespace_used = Value::interned("namespace_used");
inline const Value namespace_used_multiple = Value::interned("namespace_used_multiple");
inline const Value nested_query_name = Value::interned("nested_query_name");
inline const Value original_function_name = Value::interned("original_function_name");
inline const Value param_positions = Value::interned("param_positions");
inline const Value params = Value::interned("params");
inline const Value position_info = Value::interned("position_info");
inline const Value properties = Value::interned("properties");
inline const Value query_clause = Value::interned("query_clause");
inline const Value query_num = Value::interned("query_num");
inline const Value quote_style = Value::interned("quote_style");
inline const Value quoted = Value::interned("quoted");
inline const Value resolved_features = Value::interned("resolved_features");
inline const Value start_column = Value::interned("start_column");
inline const Value start_line = Value::interned("start_line");
inline const Value stop_column = Value::interned("stop_column");
inline const Value stop_line = Value::interned("stop_line");
inline const Value stylistic_details = Value::interned("stylistic_details");
inline const Value stylistic_form = Value::interned("stylistic_form");
inline const Value subquery_properties = Value::interned("subquery_properties");
inline const Value summary = Value::interned("summary");
inline const Value to_select = Value::interned("to_select");
inline const Value type = Value::interned("type");
inline const Value value = Value::interned("value");

// Whether `v` is the text `text` (a str or an enumeration member of that
// text), as `v == Value(text)` tells, without making the text a value.
inline bool is_text_value(const Value& v, std::string_view text) { return v.is_text() && v.as_str() == text; }

// Whether the map holds the text `text` under `key`.
inline bool holds_text(const Dict& d, const Value& key, std::string_view text) {
    const Value* v = d.get(key);
    return v && is_text_value(*v, text);
}

}  // namespace velmora::record_keys
