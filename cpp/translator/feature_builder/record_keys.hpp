// Keys of the parsed feature records (and of the maps the builder writes),
// each made once: a lookup by a key written as text would build a fresh key
// on every call, and allocate one for the longer names.
#pragma once

#include "shared/value.hpp"

namespace velmora::record_keys {

inline const Value action_type{"action_type"};
inline const Value alias{"alias"};
inline const Value as_fields{"as_fields"};
inline const Value as_name{"as_name"};
inline const Value chaining_operator{"chaining_operator"};
inline const Value context{"context"};
inline const Value declaration_order{"declaration_order"};
inline const Value expression{"expression"};
inline const Value feature_absolute_name{"feature_absolute_name"};
inline const Value feature_name{"feature_name"};
inline const Value feature_used{"feature_used"};
inline const Value features{"features"};
inline const Value fields{"fields"};
inline const Value from{"from"};
inline const Value function{"function"};
inline const Value group_by{"group_by"};
inline const Value literal_text{"literal_text"};
inline const Value meta{"meta"};
inline const Value name{"name"};
inline const Value namespace_{"namespace"};
inline const Value namespace_context{"namespace_context"};
inline const Value namespace_in{"namespace_in"};
inline const Value namespace_used{"namespace_used"};
inline const Value namespace_used_multiple{"namespace_used_multiple"};
inline const Value nested_query_name{"nested_query_name"};
inline const Value original_function_name{"original_function_name"};
inline const Value param_positions{"param_positions"};
inline const Value params{"params"};
inline const Value position_info{"position_info"};
inline const Value properties{"properties"};
inline const Value query_clause{"query_clause"};
inline const Value query_num{"query_num"};
inline const Value quote_style{"quote_style"};
inline const Value quoted{"quoted"};
inline const Value resolved_features{"resolved_features"};
inline const Value start_column{"start_column"};
inline const Value start_line{"start_line"};
inline const Value stop_column{"stop_column"};
inline const Value stop_line{"stop_line"};
inline const Value stylistic_details{"stylistic_details"};
inline const Value stylistic_form{"stylistic_form"};
inline const Value subquery_properties{"subquery_properties"};
inline const Value summary{"summary"};
inline const Value to_select{"to_select"};
inline const Value type{"type"};
inline const Value value{"value"};

// Whether `v` is the text `text` (a str or an enumeration member of that
// text), as `v == Value(text)` tells, without making the text a value.
inline bool is_text_value(const Value& v, std::string_view text) { return v.is_text() && v.as_str() == text; }

// Whether the map holds the text `text` under `key`.
inline bool holds_text(const Dict& d, const Value& key, std::string_view text) {
    const Value* v = d.get(key);
    return v && is_text_value(*v, text);
}

}  // namespace velmora::record_keys
