// A parsed feature record as the builder reads it: its entries by name, from
// either form a record comes in (a parsed record, or a map as a host gives
// one).
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <tuple>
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

    // Each entry, or null. The builder reads the same few entries of every
    // record again and again: each is found once, when the view is taken,
    // and the view is taken again when its record gains an entry.
#define VELMORA_X(name) \
    const Value* name() const { return found[static_cast<size_t>(RecordKey::name)]; }
    VELMORA_RECORD_KEYS(VELMORA_X)
#undef VELMORA_X

    // Whether the entry is present and the text `text`, as
    // record_keys::holds_text tells.
    static bool is_text(const Value* entry, std::string_view text) {
        return entry && record_keys::is_text_value(*entry, text);
    }
    static bool truthy(const Value* entry) { return entry && entry->truthy(); }

    std::array<const Value*, FeatureRecord::kKeyCount> found{};
    // A parsed record's parameter positions while their entry is not made
    // into maps (param_positions() is then null): read as numbers.
    std::span<const FeatureRecord::ParamPosition> unmade_param_positions{};
};

// The view's entries, found in its record.
inline void read_record_entries(RecordView& view) {
    view.found.fill(nullptr);
    view.unmade_param_positions = {};
    if (const FeatureRecord* r = view.entries.record()) {
        r->for_each_named_as_made([&view](RecordKey key, const Value& value) { view.found[static_cast<size_t>(key)] = &value; });
        view.unmade_param_positions = r->unmade_param_positions();
    } else if (const Dict* d = view.entries.map()) {
        // A map is read in one pass over its entries.
        static const TextKeys kTexts = [] {
            std::array<std::string_view, FeatureRecord::kKeyCount> texts;
            for (size_t i = 0; i < texts.size(); ++i) texts[i] = FeatureRecord::text_of(static_cast<RecordKey>(i));
            return std::apply([](auto... t) { return TextKeys{t...}; }, texts);
        }();
        d->find_texts(kTexts, view.found.data());
    }
}

inline RecordView view_of_record(const Value& record) {
    RecordView view;
    view.record = &record;
    view.entries = RecordRef::of(record);
    read_record_entries(view);
    return view;
}

// A view of a map alone (its `record` is null).
inline RecordView view_of_dict(const Dict& d) {
    RecordView view;
    view.entries = RecordRef(d);
    read_record_entries(view);
    return view;
}

}  // namespace velmora
