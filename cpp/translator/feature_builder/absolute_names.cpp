#include "translator/feature_builder/absolute_names.hpp"

#include "translator/feature_builder/record_keys.hpp"
#include "translator/feature_builder/record_view.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <unordered_set>

#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"
#include "translator/call_extraction.hpp"
#include "translator/namespaces.hpp"

namespace velmora {

namespace {

RecordRef record_of(const Value& record) {
    const RecordRef found = RecordRef::of(record);
    if (!found) throw TypeError("a parsed feature must be a dict, not " + record.type_name());
    return found;
}

RecordRef record_of(const RecordView& view) { return view.is_record() ? view.ref() : record_of(*view.record); }

// The current time in UTC as the host's isoformat() writes it.
std::string utc_timestamp() {
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string out = text;
    if (const long fraction = static_cast<long>(micros % 1000000)) {
        std::snprintf(text, sizeof text, ".%06ld", fraction);
        out += text;
    }
    return out + "+00:00";
}

bool non_empty_text(const Value* v) { return v && v->is_text() && !v->as_str().empty(); }

std::optional<std::string> upper_alias(const Value& alias) {
    if (alias.is_none() || (alias.is_text() && alias.as_str().empty())) return std::nullopt;
    return to_upper(Codec<std::string>::from(alias, ArgSite{"a namespace alias"}));
}

Value optional_text(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }

Value entries_value(const NamespaceEntries& entries) { return as_value(entries); }

NamespaceEntries deduplicated(const NamespaceEntries& entries) {
    NamespaceEntries out;
    for (const auto& e : entries)
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    return out;
}

std::string without_prefix(const std::string& name) {
    for (std::string_view prefix : {std::string_view("LOCAL."), std::string_view("MAIN.")})
        if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
    return name;
}

bool is_identifier_record(const RecordView& record) {
    return RecordView::is_text(record.function(), "FEATURE_IDENTIFIER");
}

// A map of the record's entry, or of nothing when the record has none.
const Dict& map_entry(const Value* entry, const char* what) {
    static const Dict kNothing;
    if (!entry) return kNothing;
    if (!entry->is_dict())
        throw TypeError(std::string("a parsed feature's ") + what + " must be a dict, not " + entry->type_name());
    return entry->as_dict();
}

// A map of the given keys, in their order, for the shape of log entries.
// The keys are interned: an entry copies none of their texts.
template <size_t N>
Dict shape_of(const std::array<const char*, N>& keys) {
    Dict shape;
    shape.reserve(N);
    for (const char* key : keys) shape.append_new(Value::interned(key), Value());
    return shape;
}

// A log entry of one entry per identifier: a copy of its shape's keys,
// made without looking any key up, holding a copy of each value pointed to
// (an absent one is None), made in its place.
template <size_t N>
Value log_entry(const Dict& shape, const std::array<const Value*, N>& values) {
    static const Value kNone;
    size_t at = 0;
    return Value(std::make_shared<Dict>(shape.with_values([&values, &at](const Value&) {
        const Value* v = values[at++];
        return v ? *v : kNone;
    })));
}

// The resolver knows a refused name by its text alone; the place to show is
// the identifier that writes it: for a repeated definition the one that
// defines the name again, for a name starting with an underscore or an
// aliased reference the first that uses it, for an unknown alias the first
// reference through it.
template <class Resolve>
ResolvedNames with_name_errors_located(const std::vector<const RecordView*>& named, Resolve&& resolve) {
    try {
        return resolve();
    } catch (const UserException& e) {
        if (has_location(e)) throw;
        static const std::string kDuplicate = "Duplicate feature definition: ";
        static const std::string kUnderscore = "Feature name cannot start with underscore: ";
        static const std::string kInvalidAlias = "Invalid aliased reference: ";
        static const std::string kUnknownAlias = "Alias not found: ";
        const std::string& message = e.message();
        auto used_text = [](const RecordView* record) -> const std::string* {
            if (!record->is_record() || !record->feature_used() || !record->feature_used()->is_str()) return nullptr;
            return &record->feature_used()->as_str();
        };
        const RecordView* shown = nullptr;
        if (e.code() == "DUPLICATE_FEATURE_DEFINITION" && message.starts_with(kDuplicate)) {
            const std::string name = message.substr(kDuplicate.size());
            const RecordView* first = nullptr;
            for (const RecordView* record : named) {
                if (!record->as_name() || !record->as_name()->truthy()) continue;
                const std::string* used = used_text(record);
                if (!used || *used != name) continue;
                if (first) {
                    shown = record;
                    break;
                }
                first = record;
            }
            if (!shown) shown = first;
        } else if ((e.code() == "FEATURE_NAME_UNDERSCORE" && message.starts_with(kUnderscore)) ||
                   (e.code() == "INVALID_ALIAS_REFERENCE" && message.starts_with(kInvalidAlias))) {
            const std::string name = message.substr(message.find(": ") + 2);
            for (const RecordView* record : named)
                if (const std::string* used = used_text(record); used && *used == name) {
                    shown = record;
                    break;
                }
        } else if (e.code() == "ALIAS_NOT_FOUND" && message.starts_with(kUnknownAlias)) {
            const std::string through = message.substr(kUnknownAlias.size()) + ".";
            for (const RecordView* record : named)
                if (const std::string* used = used_text(record); used && used->starts_with(through)) {
                    shown = record;
                    break;
                }
        }
        if (!shown) throw;
        rethrow_at(e, extract_location(shown->ref()));
    }
}

// What the namespace resolution log shows, held as the resolution leaves it:
// the log's maps (two per identifier, the largest part of the builder's
// outputs) are written from it only when the log is read. The values are
// copies taken as the records are read, as the log's entries were, and the
// maps are reached by nothing else until the log is written.
struct ResolutionLog {
    // One per identifier that names something.
    struct Identifier {
        Value node_id, used, as_name, context, ns;
        bool is_with_feature;
    };
    // One per entry set into the log's mapping, in order.
    struct Mapped {
        size_t identifier;
        const Value* absolute;  // held in `resolved` or `grouped_absolutes`
        bool is_with_feature;
    };
    std::string timestamp;
    Value namespace_context;
    // The statements' entries, which come before the identifiers'.
    ValueList statement_inputs;
    std::vector<Identifier> identifiers;
    Value resolved = Value::dict();
    std::vector<Value> grouped_absolutes;
    std::vector<Mapped> mapped;
    Value summary;

    Value write() const {
        static const Value kFeatureIdentifier = Value::interned("FEATURE_IDENTIFIER");
        static const Value kFalse(false), kTrue(true);
        static const Dict kInputShape = shape_of<7>({"type", "antlr_id", "feature_name", "is_returned", "context",
                                                     "namespace", "is_with_feature"});
        static const Dict kMappingShape = shape_of<5>(
            {"original_name", "new_system_resolved", "legacy_format_output", "antlr_namespace", "is_with_feature"});
        Value input_features = Value::list();
        ValueList& inputs = input_features.items();
        inputs.reserve(statement_inputs.size() + identifiers.size());
        inputs.insert(inputs.end(), statement_inputs.begin(), statement_inputs.end());
        for (const Identifier& each : identifiers)
            inputs.push_back(log_entry<7>(kInputShape, {&kFeatureIdentifier, &each.node_id, &each.used, &each.as_name,
                                                        &each.context, &each.ns,
                                                        each.is_with_feature ? &kTrue : &kFalse}));
        Value antlr_mapping = Value::dict();
        antlr_mapping.as_dict().reserve(mapped.size());
        for (const Mapped& each : mapped) {
            const Identifier& identifier = identifiers[each.identifier];
            const Value legacy(without_prefix(each.absolute->as_str()));
            const Value with_feature(each.is_with_feature);
            antlr_mapping.as_dict().set(identifier.node_id,
                                        log_entry<5>(kMappingShape, {&identifier.used, each.absolute, &legacy,
                                                                     &identifier.ns, &with_feature}));
        }
        return make_dict({{"timestamp", Value(timestamp)},
                          {"namespace_context", namespace_context},
                          {"input_features", input_features},
                          {"resolved_features", resolved},
                          {"antlr_mapping", antlr_mapping},
                          {"summary", summary}});
    }
};

Value absolute_names_of(const std::vector<const RecordView*>& antlr_features) {
    const auto log = std::make_shared<ResolutionLog>();
    log->timestamp = utc_timestamp();
    auto log_input = [&log](std::initializer_list<std::pair<std::string_view, Value>> entry) {
        log->statement_inputs.push_back(make_dict(entry));
    };

    NamespaceEntries use, from;
    std::optional<std::string> create_in;
    // A transaction brings the records of several CREATE statements, each
    // creating in its own namespace: a record's names are resolved under the
    // namespace of its statement, so the records go in groups of one
    // namespace each (the first group, of none, holds the records of no
    // CREATE ... IN), in the order the namespaces come. A record without
    // properties of its own (as a host may give) states no statement: it
    // takes the namespace the request creates in, the last one given.
    constexpr size_t kRequestGroup = static_cast<size_t>(-1);
    std::vector<std::optional<std::string>> namespaces_in{std::nullopt};
    std::vector<size_t> group_of(antlr_features.size(), 0);
    for (size_t at = 0; at < antlr_features.size(); ++at) {
        const RecordView& record = *antlr_features[at];
        record_of(record);
        if (!record.properties()) group_of[at] = kRequestGroup;
        const Dict& properties = map_entry(record.properties(), "properties");
        // The three entries read below, found in one pass over the record's few properties.
        static const TextKeys kKeys{"namespace_used_multiple", "namespace_used", "namespace_in"};
        const Value* found[3];
        properties.find_texts(kKeys, found);
        if (const Value* multiple = found[0]) {
            for (const Value& entry : Codec<ValueList>::from(*multiple, ArgSite{"namespace_used_multiple"})) {
                if (!entry.is_dict()) throw TypeError("a USE entry must be a dict, not " + entry.type_name());
                const Value* ns = entry.as_dict().get(record_keys::namespace_);
                if (!non_empty_text(ns)) continue;
                const std::string upper = to_upper(ns->as_str());
                const std::optional<std::string> alias = upper_alias(entry.as_dict().get_or(record_keys::alias));
                use.emplace_back(upper, alias);
                log_input({{"type", Value("USE_NAMESPACE")}, {"namespace", Value(upper)}, {"alias", optional_text(alias)}});
            }
        } else if (const Value* used = found[1]; used && used->truthy()) {
            const std::string upper = to_upper(Codec<std::string>::from(*used, ArgSite{"namespace_used"}));
            use.emplace_back(upper, std::nullopt);
            log_input({{"type", Value("USE_NAMESPACE")}, {"namespace", Value(upper)}, {"alias", Value()}});
        }
        if (const Value* in = found[2]) {
            create_in = to_upper(Codec<std::string>::from(*in, ArgSite{"namespace_in"}));
            log_input({{"type", Value("CREATE_IN_NAMESPACE")}, {"namespace", Value(*create_in)}});
            const auto held = std::find(namespaces_in.begin(), namespaces_in.end(), create_in);
            group_of[at] = static_cast<size_t>(held - namespaces_in.begin());
            if (held == namespaces_in.end()) namespaces_in.push_back(create_in);
        }
        for (const auto& [ns, alias] : map_entry(record.from(), "from").items()) {
            const std::string upper = to_upper(Codec<std::string>::from(ns, ArgSite{"a FROM namespace"}));
            const std::optional<std::string> upper_a = upper_alias(alias);
            from.emplace_back(upper, upper_a);
            log_input({{"type", Value("FROM_NAMESPACE")}, {"namespace", Value(upper)}, {"alias", optional_text(upper_a)}});
        }
    }
    const size_t request_group =
        static_cast<size_t>(std::find(namespaces_in.begin(), namespaces_in.end(), create_in) - namespaces_in.begin());
    std::replace(group_of.begin(), group_of.end(), kRequestGroup, request_group);
    use = deduplicated(use);
    from = deduplicated(from);
    log->namespace_context = make_dict({{"ns_use", entries_value(use)},
                                        {"ns_create_in", optional_text(create_in)},
                                        {"ns_from", entries_value(from)}});

    std::vector<FeatureSpec> specs;
    // The identifiers that name something, each read once here for both
    // passes, and the group of each; found first, so that the log, the specs
    // and the mapping are made at their size instead of grown step by step.
    std::vector<const RecordView*> named;
    std::vector<size_t> spec_group;
    int64_t identifiers = 0;
    for (size_t at = 0; at < antlr_features.size(); ++at) {
        const RecordView& record = *antlr_features[at];
        record_of(record);
        if (!is_identifier_record(record)) continue;
        ++identifiers;
        if (!non_empty_text(record.feature_used())) continue;
        named.push_back(&record);
        spec_group.push_back(group_of[at]);
    }
    specs.reserve(named.size());
    log->identifiers.reserve(named.size());
    auto copy_of = [](const Value* v) { return v ? *v : Value(); };
    for (const RecordView* each : named) {
        const RecordView& record = *each;
        const Value* used = record.feature_used();
        const Value as_name = record.as_name() ? *record.as_name() : Value(false);
        const bool is_with_feature = RecordView::is_text(record.namespace_(), "_");
        log->identifiers.push_back({copy_of(record.feature_name()), *used, as_name, copy_of(record.context()),
                                    copy_of(record.namespace_()), is_with_feature});
        specs.emplace_back(used->as_str(), as_name.truthy(), "stmt1", "multi1", is_with_feature);
    }

    // Each identifier's name has its place among the resolved names: its
    // absolute name is read there, not looked up by name.
    Dict& resolved_names = log->resolved.as_dict();
    // Where each spec's absolute name is held.
    std::vector<const Value*> absolute_of(specs.size(), nullptr);
    // The absolute names of a request of several groups, which the log's
    // map of names cannot hold apart.
    std::vector<Value>& grouped_absolutes = log->grouped_absolutes;
    const bool one_group = std::adjacent_find(spec_group.begin(), spec_group.end(), std::not_equal_to<>()) ==
                           spec_group.end();
    if (one_group) {
        std::vector<size_t> places;
        const NamespaceContext context(use, spec_group.empty() ? create_in : namespaces_in[spec_group.front()], from);
        const ResolvedNames resolved = with_name_errors_located(
            named, [&] { return NamespaceResolver::resolve_features_once(specs, context, &places); });
        resolved_names.reserve(resolved.size());
        // The names are distinct: each is appended at its own place.
        for (const auto& [name, absolute] : resolved) resolved_names.append_new(Value(name), Value(absolute));
        for (size_t k = 0; k < specs.size(); ++k) absolute_of[k] = &resolved_names.items()[places[k]].second;
    } else {
        grouped_absolutes.resize(specs.size());
        std::vector<std::vector<size_t>> members_of(namespaces_in.size());
        for (size_t k = 0; k < specs.size(); ++k) members_of[spec_group[k]].push_back(k);
        for (size_t g = 0; g < namespaces_in.size(); ++g) {
            const std::vector<size_t>& members = members_of[g];
            std::vector<FeatureSpec> group;
            group.reserve(members.size());
            for (size_t k : members) group.push_back(specs[k]);
            std::vector<size_t> places;
            const NamespaceContext context(use, namespaces_in[g], from);
            const ResolvedNames resolved = with_name_errors_located(
                named, [&] { return NamespaceResolver::resolve_features_once(group, context, &places); });
            // A name of two groups logs the absolute name of the later one.
            for (const auto& [name, absolute] : resolved) resolved_names.set(Value(name), Value(absolute));
            for (size_t j = 0; j < members.size(); ++j) {
                grouped_absolutes[members[j]] = Value(resolved[places[j]].second);
                absolute_of[members[j]] = &grouped_absolutes[members[j]];
            }
        }
    }
    // The mapping has the log's mapping's keys in its order, each with the
    // name its entry logs.
    Value mapping = Value::dict();
    mapping.as_dict().reserve(named.size());
    log->mapped.reserve(named.size());
    for (size_t k = 0; k < named.size(); ++k) {
        const Value* node_id = named[k]->feature_name();
        if (!non_empty_text(node_id)) continue;
        const size_t logged = mapping.as_dict().size();
        log->mapped.push_back({k, absolute_of[k], logged < specs.size() && specs[logged].is_with_feature});
        mapping.as_dict().set(*node_id, Value(without_prefix(absolute_of[k]->as_str())));
    }
    log->summary = make_dict({{"total_antlr_features", Value(static_cast<int64_t>(antlr_features.size()))},
                              {"feature_identifiers", Value(identifiers)},
                              {"resolved_count", Value(static_cast<int64_t>(resolved_names.size()))},
                              {"antlr_mappings", Value(static_cast<int64_t>(mapping.as_dict().size()))}});
    add_output_data("namespace_resolution_log",
                    output_deferral_allowed()
                        ? Value(std::make_shared<DeferredValue>([log] { return log->write(); }))
                        : log->write());
    return mapping;
}

std::vector<RecordView> views_of(const ValueList& records) {
    std::vector<RecordView> views;
    views.reserve(records.size());
    for (const Value& r : records) views.push_back(view_of_record(r));
    return views;
}

}  // namespace

Value get_absolute_names_from_antlr_features_new(const ValueList& antlr_features) {
    const std::vector<RecordView> views = views_of(antlr_features);
    std::vector<const RecordView*> each;
    each.reserve(views.size());
    for (const RecordView& view : views) each.push_back(&view);
    return absolute_names_of(each);
}

void refuse_duplicate_definitions(const Value& antlr_features) {
    if (!antlr_features.is_sequence())
        throw TypeError("antlr_features must be a list, not " + antlr_features.type_name());
    std::unordered_set<std::string> defined;
    for (const RecordView& view : views_of(antlr_features.items())) {
        record_of(view);
        if (view.nested_query_name() || !is_identifier_record(view)) continue;
        if (!non_empty_text(view.feature_used()) || view.as_name() == nullptr || !view.as_name()->truthy()) continue;
        if (!defined.insert(view.feature_used()->as_str()).second)
            throw UserException("DUPLICATE_FEATURE_DEFINITION",
                                "Duplicate feature definition: " + view.feature_used()->as_str(),
                                view.is_record() ? extract_location(view.ref()) : Value());
    }
}

std::vector<RecordView> add_absolute_names_to_records(const Value& antlr_features) {
    if (!antlr_features.is_sequence())
        throw TypeError("antlr_features must be a list, not " + antlr_features.type_name());
    return add_absolute_names_to_records(antlr_features, views_of(antlr_features.items()));
}

std::vector<RecordView> add_absolute_names_to_records(const Value& antlr_features, std::vector<RecordView> views) {
    const ValueList& records = antlr_features.items();
    std::vector<const RecordView*> top_level;
    top_level.reserve(views.size());
    // Each record's node id, kept apart from its view: one record listed
    // twice gains its entry at the first place, and a view taken before may
    // no longer point into it. Adding the entry leaves the node id as it is.
    std::vector<std::optional<Value>> node_ids;
    node_ids.reserve(views.size());
    // Where each parsed record held its own entries when its view was taken.
    std::vector<const void*> held_at;
    held_at.reserve(views.size());
    for (const RecordView& view : views) {
        record_of(view);
        if (!view.nested_query_name()) top_level.push_back(&view);
        node_ids.push_back(view.feature_name() ? std::optional<Value>(*view.feature_name()) : std::nullopt);
        held_at.push_back(view.entries.record() ? view.entries.record()->own_entries_address() : nullptr);
    }
    const Value mapping = absolute_names_of(top_level);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::optional<Value>& node_id = node_ids[i];
        if (!node_id) throw KeyError("'feature_name'");
        const Value* name = mapping.as_dict().get(*node_id);
        if (!name) continue;
        const std::string& absolute = name->as_str();
        Value written(absolute.compare(0, 5, "MAIN.") == 0 ? absolute.substr(5) : absolute);
        if (FeatureRecord* record = FeatureRecord::held_by_mutable(records[i]))
            record->put(RecordKey::feature_absolute_name, std::move(written));
        else
            records[i].as_dict().put(record_keys::feature_absolute_name, std::move(written));
    }
    // A record that gained its entry may have moved the others. A parsed
    // record whose entries stayed where they were only gains the one entry
    // in its view; any other view is taken again.
    for (size_t i = 0; i < views.size(); ++i) {
        const FeatureRecord* record = FeatureRecord::held_by(records[i]);
        if (record && views[i].entries.record() == record && held_at[i] == record->own_entries_address()) {
            views[i].found[static_cast<size_t>(RecordKey::feature_absolute_name)] =
                record->get(RecordKey::feature_absolute_name);
            continue;
        }
        views[i] = view_of_record(records[i]);
    }
    return views;
}

const Value& add_absolute_names_to_antlr_features(const Value& antlr_features) {
    add_absolute_names_to_records(antlr_features);
    return antlr_features;
}

}  // namespace velmora
