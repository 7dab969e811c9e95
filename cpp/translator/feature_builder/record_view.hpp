// The entries of a parsed feature record that the builder reads again and
// again, found in one pass over the record. A request holds thousands of
// records of some fifteen entries each, and the builder walks them many
// times: a lookup by key scans the record, and the records together outgrow
// the processor's caches, so each lookup of a later entry went out to memory.
//
// A view points into its record: it stays valid while no entry is added to or
// removed from that record.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "shared/value.hpp"
#include "translator/feature_builder/record_keys.hpp"

namespace velmora {

struct RecordView {
    const Value* record = nullptr;  // null in a view of a map alone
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
    const Value* query_num = nullptr;
    const Value* params = nullptr;
    const Value* properties = nullptr;
    const Value* from = nullptr;
    const Value* context = nullptr;
    const Value* subquery_properties = nullptr;
    const Value* start_line = nullptr;
    const Value* start_column = nullptr;
    const Value* stop_line = nullptr;
    const Value* stop_column = nullptr;
    const Value* param_positions = nullptr;
    const Value* stylistic_form = nullptr;
    const Value* chaining_operator = nullptr;
    const Value* declaration_order = nullptr;
    const Value* query_clause = nullptr;
    const Value* stylistic_details = nullptr;
    const Value* value = nullptr;
    const Value* type = nullptr;

    // Whether the entry is present and the text `text`, as
    // record_keys::holds_text tells.
    static bool is_text(const Value* entry, std::string_view text) {
        return entry && record_keys::is_text_value(*entry, text);
    }
    static bool truthy(const Value* entry) { return entry && entry->truthy(); }
};

inline void read_record_entries(RecordView& view, const Dict& d) {
    view.dict = &d;
    static constexpr const Value* RecordView::*kMembers[] = {
        &RecordView::function,          &RecordView::feature_name,      &RecordView::feature_used,
        &RecordView::feature_absolute_name, &RecordView::as_name,       &RecordView::expression,
        &RecordView::namespace_,        &RecordView::nested_query_name, &RecordView::to_select,
        &RecordView::query_num,         &RecordView::params,            &RecordView::properties,        &RecordView::from,
        &RecordView::context,           &RecordView::subquery_properties, &RecordView::start_line,
        &RecordView::start_column,      &RecordView::stop_line,         &RecordView::stop_column,
        &RecordView::param_positions,   &RecordView::stylistic_form,    &RecordView::chaining_operator,
        &RecordView::declaration_order, &RecordView::query_clause,      &RecordView::stylistic_details,
        &RecordView::value,             &RecordView::type,
    };
    // In the order of kMembers.
    static const TextKeys kKeys{"function",          "feature_name",      "feature_used",
                                "feature_absolute_name", "as_name",       "expression",
                                "namespace",         "nested_query_name", "to_select",
                                "query_num",         "params",            "properties",        "from",
                                "context",           "subquery_properties", "start_line",
                                "start_column",      "stop_line",         "stop_column",
                                "param_positions",   "stylistic_form",    "chaining_operator",
                                "declaration_order", "query_clause",      "stylistic_details",
                                "value",             "type"};
    static_assert(std::size(kMembers) == 27);
    const Value* found[std::size(kMembers)];
    d.find_texts(kKeys, found);
    for (size_t i = 0; i < std::size(kMembers); ++i) view.*kMembers[i] = found[i];
}

inline RecordView view_of_record(const Value& record) {
    RecordView view;
    view.record = &record;
    if (record.is_dict()) read_record_entries(view, record.as_dict());
    return view;
}

// A view of a map alone (its `record` is null).
inline RecordView view_of_dict(const Dict& d) {
    RecordView view;
    read_record_entries(view, d);
    return view;
}

}  // namespace velmora
