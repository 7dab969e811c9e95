// Keys of the parsed feature records (and of the maps the builder writes),
// each made once: a lookup by a key written as text would build a fresh key
// on every call, and allocate one for the longer names. They are interned:
// a map that gains one of them copies no text.
#pragma once

#include "parser/model/record_texts.hpp"
#include "shared/value.hpp"

namespace velmora::record_keys {

// The keys the listener writes, from its own table.
using record_text::action_type;
using record_text::as_name;
using record_text::chaining_operator;
using record_text::context;
using record_text::declaration_order;
using record_text::expression;
using record_text::feature_name;
using record_text::feature_used;
using record_text::features;
using record_text::from;
using record_text::function;
using record_text::namespace_;
using record_text::namespace_in;
using record_text::namespace_used;
using record_text::nested_query_name;
using record_text::param_positions;
using record_text::params;
using record_text::properties;
using record_text::query_clause;
using record_text::query_num;
using record_text::quoted;
using record_text::start_column;
using record_text::start_line;
using record_text::stop_column;
using record_text::stop_line;
using record_text::stylistic_details;
using record_text::stylistic_form;
using record_text::type;
using record_text::value;

// The keys only the builder reads or writes.
inline const Value alias = Value::interned("alias");
inline const Value as_fields = Value::interned("as_fields");
inline const Value feature_absolute_name = Value::interned("feature_absolute_name");
inline const Value fields = Value::interned("fields");
inline const Value group_by = Value::interned("group_by");
inline const Value literal_text = Value::interned("literal_text");
inline const Value meta = Value::interned("meta");
inline const Value name = Value::interned("name");
inline const Value namespace_context = Value::interned("namespace_context");
inline const Value namespace_used_multiple = Value::interned("namespace_used_multiple");
inline const Value original_function_name = Value::interned("original_function_name");
inline const Value position_info = Value::interned("position_info");
inline const Value quote_style = Value::interned("quote_style");
inline const Value resolved_features = Value::interned("resolved_features");
inline const Value subquery_properties = Value::interned("subquery_properties");
inline const Value summary = Value::interned("summary");
inline const Value to_select = Value::interned("to_select");

// Whether `v` is the text `text` (a str or an enumeration member of that
// text), as `v == Value(text)` tells, without making the text a value.
inline bool is_text_value(const Value& v, std::string_view text) { return v.is_text() && v.as_str() == text; }

// Whether the map holds the text `text` under `key`.
inline bool holds_text(const Dict& d, const Value& key, std::string_view text) {
    const Value* v = d.get(key);
    return v && is_text_value(*v, text);
}

}  // namespace velmora::record_keys
