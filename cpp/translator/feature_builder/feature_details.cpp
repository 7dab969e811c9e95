#include "translator/feature_builder/feature_details.hpp"

#include "translator/feature_builder/record_keys.hpp"

#include <array>
#include <string_view>

#include "parser/model/feature_record.hpp"
#include "shared/errors.hpp"
#include "shared/list_utils.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"
#include "translator/feature_builder/absolute_names.hpp"
#include "translator/feature_builder/block_placing.hpp"
#include "translator/feature_builder/feature_construction.hpp"

namespace velmora {

// ------------------------------------------------------------------ record

using Details = GetFeatureDetailsFromAntlrActionsOutput;

const std::vector<std::string>& Details::field_names() {
    static const std::vector<std::string> names = {"antlr_features", "ids_to_feature_names", "ids_to_exprs",
                                                   "local_features"};
    return names;
}

namespace {

void set_mapping(Value& field, const Value& v, const char* name, bool is_list) {
    if (is_list ? !v.is_list() : !v.is_dict())
        refuse_value(ArgSite{std::string("GetFeatureDetailsFromAntlrActionsOutput.") + name}, is_list ? "a list" : "a dict",
                     described(v));
    field = v;
}

void set_container(Details& d, const Value& v) {
    d.local_features = Codec<Required<LocalFeatures>>::from(v, ArgSite{"GetFeatureDetailsFromAntlrActionsOutput.local_features"}).ptr;
}

}  // namespace

const MemberTable& Details::member_table() {
    static const MemberTable table(
        MemberTableBuilder<Details>("GetFeatureDetailsFromAntlrActionsOutput")
            .attribute("antlr_features", &Details::antlr_features,
                       [](Details& d, const Value& v) { set_mapping(d.antlr_features, v, "antlr_features", true); })
            .shares_state()
            .attribute("ids_to_feature_names", &Details::ids_to_feature_names,
                       [](Details& d, const Value& v) {
                           set_mapping(d.ids_to_feature_names, v, "ids_to_feature_names", false);
                       })
            .shares_state()
            .attribute("ids_to_exprs", &Details::ids_to_exprs,
                       [](Details& d, const Value& v) { set_mapping(d.ids_to_exprs, v, "ids_to_exprs", false); })
            .shares_state()
            .attribute("local_features", &Details::local_features, &set_container)
            .method("model_dump", &Details::model_dump));
    return table;
}

std::shared_ptr<Details> Details::from_fields(const Dict& fields) {
    auto out = std::make_shared<Details>();
    const MemberTable& table = member_table();
    for (const auto& [k, v] : fields.items()) {
        const std::string name = Codec<std::string>::from(k, ArgSite{"GetFeatureDetailsFromAntlrActionsOutput field names"});
        const Member* m = table.find(name);
        if (!m || m->is_method())
            throw TypeError("GetFeatureDetailsFromAntlrActionsOutput() got an unexpected field " + py_repr_string(name));
        m->set(*out, v);
    }
    for (const auto& name : field_names())
        if (!fields.contains(Value(name)))
            throw TypeError("GetFeatureDetailsFromAntlrActionsOutput() missing required field: " + py_repr_string(name));
    return out;
}

Value Details::model_dump() const {
    return make_dict({{"antlr_features", antlr_features},
                      {"ids_to_feature_names", ids_to_feature_names},
                      {"ids_to_exprs", ids_to_exprs},
                      {"local_features", Value(local_features)}});
}

std::string Details::repr() const {
    return "GetFeatureDetailsFromAntlrActionsOutput(antlr_features=" + py_repr(antlr_features) +
           ", ids_to_feature_names=" + py_repr(ids_to_feature_names) + ", ids_to_exprs=" + py_repr(ids_to_exprs) +
           ", local_features=" + (local_features ? local_features->repr() : std::string("None")) + ")";
}

// ------------------------------------------------------------------ properties

bool property_is_null(const Value& property_value) {
    return property_value.is_none() || property_value == Value::tuple({Value(), Value()});
}

Value get_applicable_properties(const Dict& used_local_properties, const Dict& used_global_properties) {
    Value out = Value::dict();
    for (const char* name : {"namespace_used", "namespace_in", "mode_overwrite", "mode_temporary"}) {
        const Value key(name);
        for (const Dict* source : {&used_local_properties, &used_global_properties}) {
            const Value value = source->get_or(key);
            if (property_is_null(value)) continue;
            out.as_dict().set(key, value);
            break;
        }
    }
    return out;
}

// ------------------------------------------------------------------ action selection

namespace {

std::vector<AntlrActionPtr> of_kind(const std::vector<AntlrActionPtr>& actions, OlvexActionType kind) {
    std::vector<AntlrActionPtr> out;
    const Value wanted = enum_value(kind);
    for (const auto& action : actions) {
        if (!action) throw TypeError("a statement must be an AntlrAction, not None");
        if (action->get(record_keys::action_type) == wanted) out.push_back(action);
    }
    return out;
}

const ValueList& list_entry(const AntlrAction& action, const char* key, const ValueList& empty) {
    const Value v = action.get(Value(key));
    if (v.is_none()) return empty;
    if (!v.is_sequence()) throw TypeError(std::string("a statement's ") + key + " must be a list, not " + v.type_name());
    return v.items();
}

// The prepared records, with a view of each taken as it was made: the
// builder's later steps read the records through these views instead of
// reading every record again.
struct PreparedRecords {
    Value records = Value::list();
    std::vector<RecordView> views;
};

PreparedRecords prepare_records(const std::vector<AntlrActionPtr>& antlr_actions, const Dict& used_global_properties) {
    const ValueList empty;
    Value selection = Value::list();
    for (OlvexActionType kind : {OlvexActionType::SELECT_FEATURES, OlvexActionType::SHOW_CREATE_FEATURES})
        for (const auto& action : of_kind(antlr_actions, kind))
            for (const Value& name : list_entry(*action, "features", empty)) selection.items().push_back(name);
    // Every record asks whether its names are selected, and a text that
    // selects thousands of features names them all: the names are held in a
    // map, one flat array of entries and one of places, instead of a set
    // that allocates a node per name and reaches each through its own
    // pointer. Its keys compare as the host compares them, as a set's would.
    Dict selection_set;
    selection_set.reserve(selection.items().size());
    for (const Value& name : selection.items()) selection_set.set(name, Value());
    auto selected = [&selection_set](const Value& v) { return selection_set.contains(v); };
    // An absent entry reads as None.
    const bool none_selected = selected(Value());
    auto entry_selected = [&](const Value* v) { return v ? selected(*v) : none_selected; };

    PreparedRecords out;
    ValueList& prepared = out.records.items();
    // The defining statements of both kinds, and room for all their records
    // made once: a view is a few hundred bytes, and growing the views of a
    // text of thousands of records step by step copies them again and again.
    const std::vector<AntlrActionPtr> defining[] = {of_kind(antlr_actions, OlvexActionType::CREATE_FEATURE),
                                                    of_kind(antlr_actions, OlvexActionType::CREATE_FEATURES)};
    size_t record_count = 0;
    for (const auto& actions : defining)
        for (const auto& action : actions) {
            // Only counted here: a malformed entry is refused below, in its turn.
            const Value features = action->get(record_keys::features);
            if (features.is_sequence()) record_count += features.items().size();
        }
    prepared.reserve(record_count);
    out.views.reserve(record_count);
    // The records are kept together to the end of the request: they are
    // placed in blocks, one allocation per block of records.
    Placer<FeatureRecord> placer(record_count);
    for (size_t k = 0; k < std::size(defining); ++k) {
        const bool single = k == 0;
        for (const auto& action : defining[k]) {
            const Value properties = action->get(record_keys::properties, Value::dict());
            if (!properties.is_dict())
                throw TypeError("a statement's properties must be a dict, not " + properties.type_name());
            const Value query_num = action->get(record_keys::query_num);
            // The statement's to work out once, and one map for all its
            // records: they are the properties of their statement, and a
            // copy per record was most of a record's own weight. Whatever
            // takes a record's properties as its own takes a copy.
            const Value applicable = get_applicable_properties(properties.as_dict(), used_global_properties);
            for (const Value& record : list_entry(*action, "features", empty)) {
                // The parsed record itself, under the three entries set here
                // and the absolute name that name resolution sets later on a
                // feature identifier: a record made over it, with room for
                // those only (the records are kept to the end of the request).
                FeatureRecordPtr fresh;
                if (const FeatureRecord* parsed = FeatureRecord::held_by(record)) {
                    fresh = FeatureRecord::over(record, parsed->is_text(RecordKey::function, "FEATURE_IDENTIFIER") ? 4 : 3,
                                                placer.next());
                } else if (record.is_dict()) {
                    fresh = FeatureRecord::from_dict(record.as_dict(), 4);
                } else {
                    throw TypeError("a parsed feature must be a dict, not " + record.type_name());
                }
                const FeatureRecord& read = *fresh;
                const Value* used = read.get(RecordKey::feature_used);
                const Value* name = read.get(RecordKey::feature_name);
                const bool to_select = single || entry_selected(used) || entry_selected(name);
                // A written key the record holds keeps its place and takes the
                // new value, one it lacks is appended.
                fresh->put(RecordKey::properties, applicable);
                fresh->put(RecordKey::query_num, query_num);
                fresh->put(RecordKey::to_select, Value(to_select));
                prepared.push_back(Value(std::move(fresh)));
            }
        }
    }
    // The list is complete: its places no longer move.
    for (const Value& record : prepared) out.views.push_back(view_of_record(record));
    return out;
}

}  // namespace

Value get_antlr_features_from_antlr_actions(const std::vector<AntlrActionPtr>& antlr_actions,
                                            const Dict& used_global_properties) {
    return prepare_records(antlr_actions, used_global_properties).records;
}

// ------------------------------------------------------------------ entry

GetFeatureDetailsFromAntlrActionsOutputPtr get_feature_details_from_antlr_actions(
    const AntlrActions& antlr_actions, const Dict& used_global_properties, bool skip_namespace_resolution) {
    const ValueList selected_ids;
    PreparedRecords prepared = prepare_records(antlr_actions.actions, used_global_properties);
    const Value& antlr_features = prepared.records;
    FeaturesFromRecords built =
        skip_namespace_resolution
            ? get_features_from_antlr_features(antlr_features.items(), selected_ids, std::move(prepared.views))
            : get_features_from_antlr_features(antlr_features.items(), selected_ids,
                                               add_absolute_names_to_records(antlr_features, std::move(prepared.views)));

    auto out = std::make_shared<Details>();
    out->antlr_features = antlr_features;
    out->ids_to_feature_names = built.ids_to_feature_names;
    out->ids_to_exprs = built.ids_to_exprs;
    out->local_features = built.local_features;
    add_output_data("get_feature_details_from_antlr_actions", out->model_dump());
    return out;
}

}  // namespace velmora
