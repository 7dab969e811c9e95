// A parsed feature record as the builder reads it: its entries by name, from
// either form a record comes in. A parsed record finds each at once; a map
// (as a host gives it) is asked for the key's text.
#pragma once

#include <string_view>
#include <vector>

#include "parser/model/feature_record.hpp"
#include "shared/value.hpp"
#include "translator/feature_builder/record_keys.hpp"

namespace velmora {

struct RecordView {
    const Value* record = nullptr;  // null in a view of a map alone
    // The record read, in either form; none when it is no record.
    RecordRef entries;

    RecordRef ref() const { return entries; }
    bool is_record() const { return static_cast<bool>(entries); }

    // Each entry, or null.
#define VELMORA_X(name) \
    const Value* name() const { return entries.get(RecordKey::name); }
    VELMORA_RECORD_KEYS(VELMORA_X)
#undef VELMORA_X

    // Whether the entry is present and the text `text`, as
    // record_keys::holds_text tells.
    static bool is_text(const Value* entry, std::string_view text) {
        return entry && record_keys::is_text_value(*entry, text);
    }
    static bool truthy(const Value* entry) { return entry && entry->truthy(); }
};

inline RecordView view_of_record(const Value& record) {
    RecordView view;
    view.record = &record;
    view.entries = RecordRef::of(record);
    return view;
}

// A view of a map alone (its `record` is null).
inline RecordView view_of_dict(const Dict& d) {
    RecordView view;
    view.entries = RecordRef(d);
    return view;
}

}  // namespace velmora
