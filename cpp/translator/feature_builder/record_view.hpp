// The entries of a parsed feature record that the builder reads again and
// again, found in one pass over the record. A request holds thousands of
// records of some fifteen entries each, and the builder walks them many
// times: a lookup by key scans the record, and the records together outgrow
// the processor's caches, so each lookup of a later entry went out to memory.
//
// A view points into its record: it stays valid while no entry is added to or
// removed from that record.
#pragma once

#include <string_view>

#include "shared/value.hpp"

namespace velmora {

struct RecordView {
    const Value* record = nullptr;
    // Null when the record is no dict.
    const Dict* dict = nullptr;
    const Value* function = nullptr;
    const Value* feature_name = nullptr;
    const Value* feature_used = nullptr;
    const Value* feature_absolute_name = nullptr;
    const Value* as_name = nullptr;
    const Value* expression = nullptr;
    const Value* namespace_ = nullptr;
    const Value* nested_query_name = nullptr;
    const Value* to_select = nullptr;
    const Value* params = nullptr;
    const Value* properties = nullptr;
    const Value* from = nullptr;
    const Value* context = nullptr;

    // Whether the entry is present and the text `text`, as
    // record_keys::holds_text tells.
    static bool is_text(const Value* entry, std::string_view text) {
        return entry && entry->is_text() && entry->as_str() == text;
    }
    static bool truthy(const Value* entry) { return entry && entry->truthy(); }
};

inline RecordView view_of_record(const Value& record) {
    RecordView view;
    view.record = &record;
    if (!record.is_dict()) return view;
    const Dict& d = record.as_dict();
    view.dict = &d;
    struct Slot {
        std::string_view key;
        const Value* RecordView::*member;
    };
    static constexpr Slot kSlots[] = {
        {"function", &RecordView::function},
        {"feature_name", &RecordView::feature_name},
        {"feature_used", &RecordView::feature_used},
        {"feature_absolute_name", &RecordView::feature_absolute_name},
        {"as_name", &RecordView::as_name},
        {"expression", &RecordView::expression},
        {"namespace", &RecordView::namespace_},
        {"nested_query_name", &RecordView::nested_query_name},
        {"to_select", &RecordView::to_select},
        {"params", &RecordView::params},
        {"properties", &RecordView::properties},
        {"from", &RecordView::from},
        {"context", &RecordView::context},
    };
    for (const auto& [key, value] : d.items()) {
        // Only a text key equals a text key (an enumeration member by its text).
        if (!key.is_text()) continue;
        const std::string& text = key.as_str();
        for (const Slot& slot : kSlots) {
            if (text.size() != slot.key.size() || text != slot.key) continue;
            view.*slot.member = &value;
            break;
        }
    }
    return view;
}

}  // namespace velmora
