#include "translator/feature_builder/unnamed_names.hpp"

#include "translator/feature_builder/record_keys.hpp"

#include <algorithm>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

namespace {

RecordRef record_of(const Value& record) {
    const RecordRef found = RecordRef::of(record);
    if (!found) throw TypeError("a parsed feature must be a dict, not " + record.type_name());
    return found;
}

bool is_empty(const RecordRef& record) {
    return record.record() ? record.record()->empty() : record.map()->empty();
}

// Code points [from, from + count) of a text, as the host slices it.
std::string code_point_slice(std::string_view text, size_t from, size_t count) {
    // Node ids are ASCII: where every byte up to the slice's end is one code
    // point, the slice is the bytes themselves.
    const size_t end = std::min(text.size(), from + count);
    if (std::all_of(text.begin(), text.begin() + end, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return from >= text.size() ? std::string() : std::string(text.substr(from, end - from));
    size_t i = 0, index = 0, begin = text.size();
    while (i < text.size() && index < from + count) {
        if (index == from) begin = i;
        next_code_point(text, i);
        ++index;
    }
    if (begin >= text.size()) return "";
    return std::string(text.substr(begin, i - begin));
}

bool is_present(const Value& v) {
    if (v.is_none()) return false;
    if (v.is_sequence()) return !v.items().empty();
    if (v.is_str()) return !v.as_str().empty();
    return true;
}

std::string identity_at(const Value& param, const ParsedRecordIndex& index, std::set<std::string>& visited,
                        int depth) {
    if (param.is_none()) return "";
    if (param.is_sequence()) {
        if (depth >= kMaxNestingDepth)
            throw ApplicationException("PARAMS-NESTED-TOO-DEEPLY", "Parameter lists nested more than " +
                                                                       std::to_string(kMaxNestingDepth) +
                                                                       " levels deep.");
        std::string out = "[";
        const ValueList& items = param.items();
        for (size_t i = 0; i < items.size(); ++i) {
            std::set<std::string> own = visited;
            if (i) out += ",";
            out += identity_at(items[i], index, own, depth + 1);
        }
        return out + "]";
    }
    if (!param.is_text())
        throw TypeError("a parameter reference must be a str, a list or None, not " + param.type_name());
    // A chain of single-parameter records is followed in a loop: its length
    // is the nesting of calls in the query.
    std::string text = param.as_str();
    while (true) {
        if (!visited.insert(text).second) return text;
        const RecordRef record = index.find(text);
        if (!record || is_empty(record)) return text;
        for (RecordKey key : {RecordKey::value, RecordKey::expression, RecordKey::feature_used,
                              RecordKey::feature_absolute_name}) {
            const Value* v = record.get(key);
            if (v && !v->is_none()) return py_str(*v);
        }
        const Value* params = record.get(RecordKey::params);
        if (!params || !params->is_sequence() || params->items().size() != 1) return text;
        const Value& only = params->items().front();
        if (!only.is_text()) return identity_at(only, index, visited, depth + 1);
        text = only.as_str();
    }
}

}  // namespace

ParsedRecordIndex::ParsedRecordIndex(const ValueList& antlr_features) {
    first_.reserve(antlr_features.size());
    for (const Value& record : antlr_features) {
        const RecordRef d = record_of(record);
        const Value& id = required_entry(d, RecordKey::feature_name);
        if (id.is_text()) first_.emplace(id.as_str(), d);
    }
}

RecordRef ParsedRecordIndex::find(const std::string& node_id) const {
    auto it = first_.find(node_id);
    return it == first_.end() ? RecordRef() : it->second;
}

std::string resolve_param_identity(const Value& param_id, const ParsedRecordIndex& index,
                                   std::set<std::string>& visited) {
    return identity_at(param_id, index, visited, 0);
}

std::string create_unnamed_name(const Value& antlr_feature, const ValueList& selected_ids,
                                const ParsedRecordIndex& index) {
    const RecordRef record = record_of(antlr_feature);
    const Value& node_id = required_entry(record, RecordKey::feature_name);
    return create_unnamed_name(antlr_feature, node_id, record.is_text(RecordKey::function, "EXTRACT"),
                               record.has(RecordKey::nested_query_name), selected_ids, index);
}

std::string UnnamedName::text() const {
    std::string out;
    out.reserve(prefix.size() + 1 + hash.size());
    out.append(prefix).append(1, '_').append(hash);
    return out;
}

UnnamedName unnamed_name_parts(const Value& antlr_feature, const Value& node_id, bool is_extract,
                               bool in_nested_query, const ValueList& selected_ids, const ParsedRecordIndex& index) {
    std::string hash_part;
    if (is_extract) {
        const RecordRef record = RecordRef::of(antlr_feature);
        std::string joined = "EXTRACT";
        const Value* held = record.get(RecordKey::params);
        const Value params = held ? *held : Value();
        if (params.is_sequence() && !params.items().empty()) {
            const ValueList& items = params.items();
            auto identity = [&](size_t i) {
                std::set<std::string> visited;
                return resolve_param_identity(i < items.size() ? items[i] : Value(), index, visited);
            };
            joined += "|" + identity(0);
            if (items.size() > 1 && is_present(items[1])) joined += "|POS:" + identity(1);
            if (items.size() > 2 && is_present(items[2])) joined += "|FIELD:" + identity(2);
        }
        hash_part = alphanum_hash(Value(joined)).substr(0, 6);
    } else {
        // A text node id is its own printed form: sliced in place.
        const std::string* text = node_id.if_str();
        hash_part = text ? code_point_slice(*text, 3, 6) : code_point_slice(py_str(node_id), 3, 6);
    }
    bool selected = false;
    for (const Value& id : selected_ids) selected = selected || id == node_id;
    const std::string_view prefix = selected ? kAnonymousPrefix : in_nested_query ? kUnnamedFieldPrefix : kUnnamedFeaturePrefix;
    return UnnamedName{prefix, std::move(hash_part)};
}

std::string create_unnamed_name(const Value& antlr_feature, const Value& node_id, bool is_extract,
                                bool in_nested_query, const ValueList& selected_ids, const ParsedRecordIndex& index) {
    return unnamed_name_parts(antlr_feature, node_id, is_extract, in_nested_query, selected_ids, index).text();
}

std::string create_unnamed_name(const Value& antlr_feature, const ValueList& selected_ids,
                                const ValueList& antlr_features) {
    return create_unnamed_name(antlr_feature, selected_ids, ParsedRecordIndex(antlr_features));
}

std::string get_absolute_name(const Value& antlr_feature, const Value& key) {
    const RecordRef record = record_of(antlr_feature);
    for (const Value* v : {record.get(RecordKey::feature_absolute_name), record.find(key)})
        if (v) return Codec<std::string>::from(*v, ArgSite{"a feature name"});
    return "UNKNOWN_ABSOLUTE_NAME_FOR_antlr_feature=" + py_repr(antlr_feature);
}

}  // namespace velmora
