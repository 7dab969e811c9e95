// Reading the maps and lists the step receives, whether the engine's own or
// the host's (the result rows, the constants, the stored keyset records).
#pragma once

#include <string>
#include <string_view>

#include "shared/printed.hpp"
#include "shared/value.hpp"

namespace velmora::meta_values {

// The item under `key`, or None when there is none.
inline Value item(const Value& container, std::string_view key) {
    if (container.is_dict()) return container.as_dict().get_or(Value(std::string(key)));
    Value out;
    if (container.is_object() && container.as_object()->get_item(Value(std::string(key)), out)) return out;
    return Value();
}

inline bool has(const Value& container, std::string_view key) {
    if (container.is_dict()) return container.as_dict().contains(Value(std::string(key)));
    Value out;
    return container.is_object() && container.as_object()->get_item(Value(std::string(key)), out);
}

inline bool is_mapping(const Value& v) { return v.is_dict() || (v.is_object() && v.type_name() == "dict"); }

// The items of a list or tuple, or of an iterable host object (a dict's keys).
inline ValueList items_of(const Value& v) {
    if (v.is_sequence()) return v.items();
    ValueList out;
    if (v.is_object()) v.as_object()->iterate(out);
    return out;
}

// A text as it is, any other value as the host prints it.
inline std::string text_form(const Value& v) { return v.is_text() ? v.as_str() : py_str(v); }

}  // namespace velmora::meta_values
