// The fixed texts of the listener's maps (action records, store entries,
// query properties) and the kinds its records name: held once for the
// process, a copy of one copies no characters.
#pragma once

#include "shared/value.hpp"

namespace velmora::record_text {

// Keys.
inline const Value function = Value::interned("function");
// Without inline, a const at namespace scope would be a separate object in each source file that
// includes the header, each interning its own text.
inline const Value params = Value::interned("params");
inline const Value value = Value::interned("value");
inline const Value type = Value::interned("type");
// The constant's name and its text are independent: renaming the constant leaves the data as it
// was, while editing the text changes the key under which the maps store and find an entry.
inline const Value feature_used = Value::interned("feature_used");
inline const Value context = Value::interned("context");
// The trailing underscore is there because namespace is a C++ keyword; the text itself has none.
inline const Value namespace_ = Value::interned("namespace");
inline const Value from = Value::interned("from");
inline const Value quoted = Value::interned("quoted");
// A position takes four flat entries, line and column apart for both start and stop, not one
// nested entry.
inline const Value start_line = Value::interned("start_line");
inline const Value start_column = Value::interned("start_column");
inline const Value stop_line = Value::interned("stop_line");
inline const Value stop_column = Value::interned("stop_column");
inline const Value param_positions = Value::interned("param_positions");
inline const Value declaration_order = Value::interned("declaration_order");
inline const Value stylistic_form = Value::interned("stylistic_form");
inline const Value chaining_operator = Value::interned("chaining_operator");
inline const Value query_clause = Value::interned("query_clause");
inline const Value stylistic_details = Value::interned("stylistic_details");
inline const Value feature_name = Value::interned("feature_name");
inline const Value nested_query_name = Value::interned("nested_query_name");
inline const Value named_query_details = Value::interned("named_query_details");
inline const Value query_num = Value::interned("query_num");
inline const Value as_name = Value::interned("as_name");
inline const Value expression = Value::interned("expression");
// Keys of a statement's actions and of their properties.
inline const Value action_type = Value::interned("action_type");
inline const Value features = Value::interned("features");
inline const Value properties = Value::interned("properties");
// This text, namespace_used and the plain "namespace" above are three different keys, so an entry
// stored under one is not found under another.
inline const Value namespace_in = Value::interned("namespace_in");
inline const Value namespace_used = Value::interned("namespace_used");
inline const Value query_properties_qs = Value::interned("query_properties_qs");
inline const Value query_properties_qnw = Value::interned("query_properties_qnw");
// Keys of a query specification's properties.
inline const Value select = Value::interned("select");
inline const Value tables = Value::interned("tables");
inline const Value aliases = Value::interned("aliases");

// Values.
inline const Value FEATURE_IDENTIFIER = Value::interned("FEATURE_IDENTIFIER");
// The constants of this group are in capitals like their texts, which sets them apart from the
// lower-case keys above; they stand on the value side of an entry.
inline const Value FIELD_IDENTIFIER = Value::interned("FIELD_IDENTIFIER");
inline const Value FEATURE_LITERAL = Value::interned("FEATURE_LITERAL");
inline const Value FIELD_LITERAL = Value::interned("FIELD_LITERAL");
inline const Value OTHER_LITERAL = Value::interned("OTHER_LITERAL");
inline const Value REGISTER_TOKEN = Value::interned("REGISTER_TOKEN");

}  // namespace velmora::record_text
