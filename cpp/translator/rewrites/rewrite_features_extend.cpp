/*
 * Rewrites EXTEND features, which add features as fields to a row or an array of rows, into one
 * combined EXTEND per base and an EXTRACT under each original name. rewrite_features_extend groups
 * them by base, reads their parameters from a snapshot and writes the results into the live
 * container. For each group, resolve_extend_bindings settles which base field is bound to which
 * feature, as given or inferred from entities, and checks that the added features can be computed.
 * Aggregations are then checked against those bindings. Dropping bindings comes last, when all
 * groups are done.
 */
#include "translator/rewrites/rewrite_features_extend.hpp"

#include <algorithm>
#include <map>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/dependencies.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

using rewrites::inner_exprs;
using rewrites::make_feature;
using rewrites::printed_list;

namespace {

constexpr const char* kLogger = "velmora._engine.components.translator.rewrites.rewrite_features_extend";

std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// A set is already in order, so copying it is enough.
std::vector<std::string> sorted(const std::set<std::string>& items) { return {items.begin(), items.end()}; }

// No entity is returned both for a feature without a type and for a type without an entity;
// callers treat the two alike.
std::optional<std::string> entity_of(const std::string& feature_name, const LocalFeatures& lf) {
    TypePtr type = get_feature_type(feature_name, lf);
    return type ? type->get_entity() : std::nullopt;
}

bool is_aggregate_feature(const std::string& name, const LocalFeatures& lf) {
    return is_aggregate_function(get_feature_function(name, lf));
}

// The names the identifiers of an aggregation's group-by name, in order.
std::vector<std::string> group_by_features(const std::string& aggregate, LocalFeatures& lf) {
    std::vector<std::string> out;
    // Only identifiers count as keys; a group-by item of another kind is passed over, so the
    // result can be empty although a GROUP BY is present.
    for (const ExprPtr& item : inner_exprs(get_feature_param(aggregate, "group_by", lf), lf))
        if (item->is_identifier()) out.push_back(item->get_value_identifier());
    return out;
}

// Returns the list stored under key, creating it on first use. Each new key is noted once in
// order, which gives the error message its list of entities.
template <class Map>
std::vector<std::string>& entry(Map& map, std::vector<std::string>& order, const std::string& key) {
    if (!map.count(key)) order.push_back(key);
    return map[key];
}

// Pairs a base field with an input feature when both carry the same entity and each is the only
// one on its side. With base fields user_id of entity USERS and item_id of entity ITEMS, and one
// input UserId of USERS, the result is the single pair USER_ID and UserId; ITEMS has no input and
// is skipped without a warning.
ExtendBindings infer_bindings(LocalFeatures& lf, const std::vector<BaseField>& base_fields,
                              const std::vector<std::string>& features_to_add, const std::vector<std::string>& leaves) {
    std::map<std::string, std::vector<std::string>> fields_by_entity, inputs_by_entity;
    std::vector<std::string> field_entities, input_entities;
    for (const BaseField& field : base_fields)
        if (field.entity) entry(fields_by_entity, field_entities, *field.entity).push_back(field.name);

    bool aggregates = false;
    // One aggregate among the added features switches the whole group: the inputs are then the
    // GROUP BY keys of the aggregates, and the leaves are used only in the error text.
    for (const auto& name : features_to_add) aggregates = aggregates || is_aggregate_feature(name, lf);
    auto add_input = [&](const std::string& name) {
        if (auto entity = entity_of(name, lf)) {
            auto& names = entry(inputs_by_entity, input_entities, *entity);
            // Two aggregates may share a key. Listed twice, it would make its entity look
            // ambiguous and lose a valid pair.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    };
    if (aggregates) {
        for (const auto& name : features_to_add)
            if (is_aggregate_feature(name, lf))
                for (const auto& key : group_by_features(name, lf)) add_input(key);
    } else {
        for (const auto& leaf : leaves) add_input(leaf);
    }

    // Entities are visited in sorted order so that the inferred pairs come
    // out the same for the same query.
    ExtendBindings found;
    std::vector<std::string> ambiguous;
    for (const auto& [entity, fields] : fields_by_entity) {
        auto inputs = inputs_by_entity.find(entity);
        // An entity that only the base has needs no binding, so it is not counted as ambiguous
        // either.
        if (inputs == inputs_by_entity.end()) continue;
        // With two base fields of one entity, say a buyer and a seller, nothing here tells which
        // one the input means, so the entity is noted as ambiguous rather than guessed.
        if (fields.size() == 1 && inputs->second.size() == 1) {
            // Upper-cased to match the form in which given bindings arrive, so later steps see one
            // spelling.
            found.fields.push_back(to_upper(fields.front()));
            found.features.push_back(inputs->second.front());
        } else {
            ambiguous.push_back("entity '" + entity + "' has " + std::to_string(fields.size()) + " base fields and " +
                                std::to_string(inputs->second.size()) + " input features");
        }
    }
    // Fails only if not a single pair was found. When at least one was, the ambiguous entities
    // lead to a warning, and the coverage check in resolve_extend_bindings decides whether the
    // pairs suffice.
    if (found.fields.empty()) {
        auto shown = [](const std::vector<std::string>& entities) {
            return entities.empty() ? std::string("(none)") : printed_list(sorted(entities));
        };
        throw UserException("EXTEND-BINDING-INFERENCE-FAILED",
                            "Cannot infer EXTEND binding: no matching entities between base fields " +
                                shown(field_entities) + " and upstream entities " + shown(input_entities) +
                                " (input features: " + printed_list(leaves) +
                                "). Fix: add VIA field_name BIND TO feature_name, or annotate types with matching "
                                "entities (e.g. BIGINT#USERS).");
    }
    if (!ambiguous.empty()) {
        std::string details;
        for (size_t i = 0; i < ambiguous.size(); ++i) details += (i ? ", " : "") + ambiguous[i];
        log(kLogger, LogLevel::WARNING,
            "Ambiguous entity bindings were skipped during EXTEND inference: " + details +
                ". If this causes incorrect results, add explicit ON bindings.");
    }
    return found;
}

// Expects the given field names in upper case, as rewrite_features_extend supplies them. The base
// names are upper-cased here, which makes the comparison independent of case.
void check_given_bindings(LocalFeatures& lf, const std::vector<BaseField>& base_fields, const ExtendBindings& given) {
    std::vector<std::string> base_upper;
    std::map<std::string, std::optional<std::string>> entity_by_field;
    for (const BaseField& field : base_fields) {
        base_upper.push_back(to_upper(field.name));
        entity_by_field[base_upper.back()] = field.entity;
    }
    std::vector<std::string> missing;
    // All unknown fields are gathered first, so that one message names them together.
    for (const auto& field : given.fields)
        if (std::find(base_upper.begin(), base_upper.end(), field) == base_upper.end()) missing.push_back(field);
    if (!missing.empty())
        throw UserException("EXTEND-BINDING-FIELD-NOT-FOUND",
                            "Binding field(s) " + printed_list(missing) +
                                " not found in the base row fields. Available base fields: " + printed_list(base_upper) +
                                ".");
    for (size_t i = 0; i < given.fields.size() && i < given.features.size(); ++i) {
        // The lookup finds an existing entry, because a field unknown to the base has already been
        // refused above.
        const std::optional<std::string>& base_entity = entity_by_field[given.fields[i]];
        const std::optional<std::string> feature_entity = entity_of(given.features[i], lf);
        // Entities are compared only if both sides have one, and without regard to case; a binding
        // with an entity on one side only is accepted.
        if (base_entity && feature_entity && to_upper(*base_entity) != to_upper(*feature_entity))
            throw UserException("EXTEND-ENTITY-MISMATCH",
                                "EXTEND binding mismatch: base field '" + given.fields[i] + "' has entity '" +
                                    *base_entity + "' but bound feature '" + given.features[i] + "' has entity '" +
                                    *feature_entity +
                                    "'. Entity annotations must match for correct relationship tracking.");
    }
}

// The base may be given as a sequence, in which case its first item names the feature; otherwise
// the value itself does.
std::string base_feature_of_key(const Value& key) {
    if (key.is_sequence() && !key.items().empty()) return feature_name_text(key.items().front());
    return feature_name_text(key);
}

// An array of rows is treated like its row type, since the new fields go into each element. A
// missing type matches neither form and is reported as None.
RowFields base_row_fields(const std::string& base_name, const LocalFeatures& snapshot) {
    TypePtr type = get_feature_type(base_name, snapshot);
    if (type && type->is_row()) return type->get_row_inner_type();
    if (type && type->is_array_of_rows()) return type->get_array_inner_type()->get_row_inner_type();
    throw UserException("EXTEND-WRONG-BASE", "Add fields can be used on row or array or rows types, not base_type=" +
                                                 (type ? type->repr() : std::string("None")));
}

// The result includes the given names themselves, so a feature that is directly final or directly
// added counts as reached.
std::set<std::string> with_upstream(const std::vector<std::string>& names, LocalFeatures& lf) {
    std::set<std::string> reached(names.begin(), names.end());
    if (names.empty()) return reached;
    ValueList nodes;
    for (const auto& name : names) nodes.emplace_back(name);
    for (auto& name : get_upstream_dependencies(nodes, lf, nullptr, false)) reached.insert(std::move(name));
    return reached;
}

// A binding that feeds only what the extensions add is their nested queries'
// (each takes it from its catalogue): left in the query, its rows would join
// every row of the query, which reads none of its features.
void drop_bindings_of_added_features(LocalFeatures& lf, const std::vector<std::string>& added) {
    std::vector<std::string> finals;
    for (const Value& v : lf.final_nodes.items())
        if (v.is_str()) finals.push_back(v.as_str());
    // Both sets are computed before anything is removed, so that dropping one binding cannot
    // change what is reached when the next one is judged.
    const std::set<std::string> outer = with_upstream(finals, lf);
    const std::set<std::string> inner = with_upstream(added, lf);
    std::vector<std::string> dropped;
    for (const auto& [name, feature] : lf.all_items()) {
        if (!binds_extended_features(get_feature_function(name, lf))) continue;
        bool feeds_outer = false, feeds_inner = false;
        for (const ExprPtr& item : inner_exprs(get_feature_param(name, "features", lf), lf)) {
            const std::string bound = py_str(item->get_value());
            feeds_outer = feeds_outer || outer.count(bound);
            feeds_inner = feeds_inner || inner.count(bound);
        }
        // A binding goes only if the added features need it and the query itself does not. One
        // that feeds both sides stays, and so does one that feeds neither.
        if (feeds_inner && !feeds_outer) dropped.push_back(name);
    }
    // Removal waits until the loop is over, so the container is not changed while its features are
    // being walked.
    for (const auto& name : dropped) lf.pop(name);
}

// One original EXTEND with the parameters read from the snapshot. feature_names and feature_exprs
// are filled together, so the same index means the same feature; as_fields is matched to them by
// position.
struct GroupMember {
    std::string name;
    std::vector<Value> as_fields;
    std::vector<std::string> feature_names;
    std::vector<ExprPtr> feature_exprs;
};

// The aggregations a feature is computed from: each path upstream from it
// ends at the first aggregation met, since what that one reads is computed
// before it groups. Each comes as (its name, the name to show): aggregates
// that share their keys stand merged in one AGGREGATE feature, each read
// back by a reader that keeps the aggregate's own name.
std::vector<std::pair<std::string, std::string>> nearest_aggregations(const std::string& feature, LocalFeatures& lf) {
    // An explicit stack: the depth of the graph is the query's to choose.
    std::vector<std::pair<std::string, std::string>> found, stack{{feature, feature}};
    std::set<std::string> visited;
    while (!stack.empty()) {
        auto [name, reader] = std::move(stack.back());
        stack.pop_back();
        // A feature reached by several paths is examined once, which also ends the walk if the
        // dependencies form a cycle.
        if (!visited.insert(name).second) continue;
        const std::string function = get_feature_function(name, lf);
        if (is_aggregation(function)) {
            // A merged AGGREGATE is shown by the feature that read it, any other aggregation by
            // its own name. If Total is an EXTRACT from the aggregate A1, the pair is A1 and
            // Total.
            found.emplace_back(name, function == "AGGREGATE" ? reader : name);
            continue;
        }
        // Pushed last to first, so that the first dependency is met first.
        std::vector<std::string> direct = compute_direct_dependencies(name, lf, nullptr, false);
        // Only an EXTRACT passes its name on as the reader. A merged aggregate reached through
        // another kind of feature therefore has an empty name to show, and the messages use the
        // added feature's name instead.
        for (auto d = direct.rbegin(); d != direct.rend(); ++d)
            stack.emplace_back(std::move(*d), function == "EXTRACT" ? name : std::string());
    }
    return found;
}

// An extension that aggregates joins the rows of its aggregation to the rows
// of its base on the features the base's fields are bound to: the
// aggregation gives one row per value of its GROUP BY keys, so each bound
// feature must be one of them. Without that the nested query would select a
// bound feature beside an aggregate that is not grouped by it, and fail there
// under names the query never wrote.
void refuse_aggregations_not_grouped_by_bindings(LocalFeatures& lf, const std::vector<GroupMember>& members,
                                                 const std::vector<std::string>& features_to_add,
                                                 const ExtendBindings& bindings, const LocalFeatures& snapshot) {
    // The first violation throws, so one message covers one added feature and one aggregation even
    // if others would fail too.
    for (const auto& added : features_to_add) {
        for (const auto& [aggregation, shown] : nearest_aggregations(added, lf)) {
            // An aggregate that takes no GROUP BY at all is not one this
            // join is written for; it is left to the nested query.
            const FeaturePtr feature = lf.get(aggregation);
            // Tests for the parameter itself, not for its keys: a feature that has group_by but no
            // identifiers in it goes on and is refused below.
            if (feature && !feature->params->get(Value("group_by"))) continue;
            const std::vector<std::string> keys = group_by_features(aggregation, lf);
            std::string refusal;
            std::string code;
            const std::string what =
                added == shown || shown.empty() ? added + ": it is" : added + ": it is computed from " + shown + ",";
            const std::string named = shown.empty() ? added : shown;
            if (keys.empty()) {
                code = "EXTEND-AGGREGATE-WITHOUT-GROUP-BY";
                refusal = "EXTEND cannot add " + what +
                          " an aggregation without GROUP BY, whose one value over all rows has no key to meet the "
                          "rows of the base on. EXTEND joins an aggregation to its base through the features the "
                          "base's fields are bound to (" +
                          printed_list(bindings.features) + "): group " + named + " by them.";
            } else {
                // Every bound feature must be a key, but extra keys are allowed. With UserId
                // bound, the keys UserId and Day pass, while Day alone is refused. Fields and
                // features are read at the same index, so the two lists must stay parallel.
                for (size_t i = 0; i < bindings.features.size() && refusal.empty(); ++i) {
                    if (std::find(keys.begin(), keys.end(), bindings.features[i]) != keys.end()) continue;
                    code = "EXTEND-AGGREGATE-NOT-GROUPED-BY-BINDING";
                    refusal = "EXTEND cannot add " + what + " an aggregation not grouped by " + bindings.features[i] +
                              ", the feature the base field " + bindings.fields[i] +
                              " is bound to. EXTEND joins an aggregation to its base through the bound features, "
                              "which must be among its GROUP BY keys.";
                }
            }
            if (refusal.empty()) continue;
            // Where the EXTEND that asked for the feature was written.
            Value location;
            for (const GroupMember& m : members)
                if (std::find(m.feature_names.begin(), m.feature_names.end(), added) != m.feature_names.end()) {
                    // The location is looked up in the snapshot because the live container already
                    // holds an EXTRACT under the member's name. The first member that lists the
                    // feature is the one shown.
                    location = feature_name_to_location(m.name, &snapshot);
                    break;
                }
            throw UserException(code, refusal, location);
        }
    }
}

}  // namespace

// Used for two decisions that must agree: which features count as supplied from outside while
// bindings are resolved, and which features may be dropped at the end.
bool binds_extended_features(const std::string& function) {
    return function == "BIND_VALUES" || function == "BIND_VALUE" || function == "BIND_SQL" || function == "BIND_SQL_OR";
}

// Depends on the feature's name alone, so the EXTRACT of a member and the combined EXTEND arrive
// at the same field name separately. If the two used different names, the EXTRACT would ask for a
// field that the combined row does not have.
std::string feature_to_feature_ref(const std::string& feature_name) {
    return "FEATURE_OR_FIELD_" + alphanum_hash_of_text(feature_name);
}

// A field without a type simply has no entity, so inference leaves it out.
BaseField get_row_field_details(const RowField& row_field) {
    return {row_field.name(), row_field.field_type() ? row_field.field_type()->get_entity() : std::nullopt};
}

// Returns the names the result shows: the base's fields unchanged, followed by one name per added
// feature. These differ from the hashed names used between the combined EXTEND and its EXTRACTs.
std::vector<std::string> pretty_naming_for_fields(const std::vector<std::string>& fields_base_names,
                                                  const std::vector<Value>& fields_to_add,
                                                  const std::vector<ExprPtr>& features_to_add_exprs) {
    std::vector<std::string> out = fields_base_names;
    const int64_t n = static_cast<int64_t>(fields_base_names.size());
    for (size_t i = 0; i < fields_to_add.size() && i < features_to_add_exprs.size(); ++i) {
        const Value& given = fields_to_add[i];
        // A missing or empty name is passed on as an empty Value, which leaves the choice of a
        // name to create_field_name.
        const Value name = given.is_str() && !given.as_str().empty() ? given : Value();
        // Positions continue after the base fields: with two base fields, the first added feature
        // is passed position 2.
        out.push_back(create_field_name(name, n + static_cast<int64_t>(i), Value(features_to_add_exprs[i])));
    }
    return out;
}

std::vector<std::string> get_upstream_leaf_features(const std::vector<std::string>& features_to_resolve,
                                                    LocalFeatures& lf, const std::set<std::string>& stop_at) {
    // An explicit stack: the depth of the graph is the query's to choose.
    std::set<std::string> visited, leaves;
    std::vector<std::string> stack(features_to_resolve.begin(), features_to_resolve.end());
    while (!stack.empty()) {
        std::string name = std::move(stack.back());
        stack.pop_back();
        // The stop set is tested before the leaf test, so a bound feature is not reported even if
        // it has no dependencies, and this holds for the starting names too.
        if (visited.count(name) || stop_at.count(name)) continue;
        visited.insert(name);
        std::vector<std::string> direct = compute_direct_dependencies(name, lf, nullptr, false);
        if (direct.empty()) leaves.insert(name);
        for (auto& d : direct) stack.push_back(std::move(d));
    }
    return sorted(leaves);
}

// Collects the features that receive their values from a binding function instead of from the base
// row.
std::set<std::string> get_externally_bound_features(LocalFeatures& lf) {
    std::set<std::string> bound;
    for (const auto& [name, feature] : lf.all_items()) {
        const std::string function = get_feature_function(name, lf);
        if (!binds_extended_features(function)) continue;
        for (const ExprPtr& item : inner_exprs(get_feature_param(name, "features", lf), lf))
            bound.insert(py_str(item->get_value()));
    }
    return bound;
}

// Finds the INPUT features that the GROUP BY keys of the added aggregates rest on, a key that is
// itself an INPUT included. Without aggregates or without keys the result is empty.
std::set<std::string> get_compulsory_input_ancestors_from_group_by(const std::vector<std::string>& features_to_add,
                                                                   LocalFeatures& lf) {
    std::vector<std::string> keys;
    for (const auto& name : features_to_add)
        if (is_aggregate_feature(name, lf))
            for (auto& key : group_by_features(name, lf)) keys.push_back(std::move(key));
    if (keys.empty()) return {};
    // The keys are put in first so that they are tested along with what lies upstream of them.
    std::set<std::string> reached(keys.begin(), keys.end());
    ValueList nodes;
    for (const auto& key : keys) nodes.emplace_back(key);
    Dict no_additional;
    for (auto& name : get_upstream_dependencies(nodes, lf, &no_additional, false)) reached.insert(std::move(name));
    std::set<std::string> inputs;
    for (const auto& name : reached)
        if (get_feature_function(name, lf) == "INPUT") inputs.insert(name);
    return inputs;
}

// Settles the bindings of one group and refuses the group if they are not enough. The order
// matters: bindings are first inferred or checked, and only then can the walk that stops at them
// show which dependencies remain uncovered.
ExtendBindings resolve_extend_bindings(LocalFeatures& lf, const std::vector<BaseField>& base_fields,
                                       const std::vector<std::string>& features_to_add, const ExtendBindings& given) {
    const std::vector<std::string> leaves = get_upstream_leaf_features(features_to_add, lf);
    const std::set<std::string> external = get_externally_bound_features(lf);
    ExtendBindings bindings = given;
    // Inference is all or nothing: as soon as one binding is given, the given ones are used alone
    // and are not completed from entities.
    if (given.fields.empty())
        bindings = infer_bindings(lf, base_fields, features_to_add, leaves);
    else
        check_given_bindings(lf, base_fields, given);

    std::set<std::string> stop(bindings.features.begin(), bindings.features.end());
    stop.insert(external.begin(), external.end());
    // Walks again, now stopping at bound features and at those supplied from outside. If Score
    // reads UserId and Country and only UserId is bound, Country is still reached as a leaf and
    // the group is refused.
    const std::vector<std::string> unresolved = get_upstream_leaf_features(features_to_add, lf, stop);
    if (!unresolved.empty())
        throw UserException("EXTEND-UNRESOLVABLE-FEATURES",
                            "The binding features " + printed_list(bindings.features) +
                                " are not sufficient to compute the features to add.\n"
                                "  Unresolved dependencies (no path from bindings): " +
                                printed_list(unresolved) +
                                "\nFix: add more bindings with ON field_name = FeatureName to cover the missing "
                                "dependencies, or provide values for them via BIND_VALUE / BIND_VALUES.");

    std::vector<std::string> required;
    // Only values supplied from outside satisfy this check; being bound to a base field does not
    // take an INPUT off the list.
    for (const auto& name : get_compulsory_input_ancestors_from_group_by(features_to_add, lf))
        if (!external.count(name)) required.push_back(name);
    if (!required.empty())
        throw UserException("EXTEND-UNRESOLVABLE-FEATURES",
                            "The features to add contain aggregations whose GROUP BY dependencies require INPUT "
                            "features " +
                                printed_list(required) +
                                " that are not provided via external bindings.\n"
                                "Fix: provide values for them via BIND_VALUE / BIND_VALUES in the FOR clause.");
    return bindings;
}

// Works in three stages: collect the EXTENDs that are read and group them by base, replace each
// group by a combined EXTEND and its EXTRACTs, then drop the bindings that only added features
// use. An exception thrown for a later group leaves the groups before it already rewritten.
void rewrite_features_extend(LocalFeatures& lf) {
    if (!rewrites::any_feature_calls(lf, {"EXTEND"})) return;

    // An extension that nothing the query delivers reads is left out of the
    // query, as every unread isolated feature is: it is neither rewritten
    // nor refused where what it adds cannot be computed. A query written per
    // element of an array keeps all, as it keeps its unread aggregates; a
    // container without final nodes has nothing to tell them apart by.
    std::vector<std::string> finals;
    for (const Value& v : lf.final_nodes.items())
        if (v.is_str()) finals.push_back(v.as_str());
    bool keeps_all = finals.empty();
    for (const Value& o : lf.options.items()) keeps_all = keeps_all || (o.is_str() && o.as_str() == "transform_a");
    // Left empty when everything is kept, because the loop below then does not consult it.
    const std::set<std::string> read = keeps_all ? std::set<std::string>{} : with_upstream(finals, lf);
    // Remembers what skipped extensions would have added, so that bindings serving only those can
    // still be dropped at the end.
    std::vector<std::string> unread_added;

    // Groups by base key, in the order of their first members.
    std::vector<std::pair<Value, std::vector<std::string>>> groups;
    for (const auto& [name, feature] : lf.all_items()) {
        if (get_feature_function(name, lf) != "EXTEND") continue;
        if (!keeps_all && !read.count(name)) {
            for (const ExprPtr& e : inner_exprs(get_feature_param(name, "features", lf), lf))
                unread_added.push_back(py_str(e->get_value()));
            continue;
        }
        // The base value is the group key. Two EXTENDs over the same base share one combined
        // feature, and one over another base starts a group of its own.
        const Value key = get_feature_param(name, "base", lf)->get_value();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (group == groups.end()) {
            groups.push_back({key, {}});
            // Appending may move the vector's storage and make the old iterator invalid, so the
            // new last element is looked up afresh.
            group = std::prev(groups.end());
        }
        group->second.push_back(name);
    }

    // Parameters and base types are read from the container as it was; the
    // combined features' catalogue lists it, EXTEND features included.
    LocalFeaturesPtr snapshot = rewrites::snapshot_of(lf);
    // Built once from the snapshot, so every combined feature lists the same original definitions
    // whichever group is rewritten first.
    Value catalog = Value::list();
    const TypePtr feature_type = ScalarType::make("FEATURE");
    for (const auto& [name, feature] : snapshot->all_items())
        catalog.items().push_back(Value(std::make_shared<LiteralExpr>(Value(feature), feature_type)));

    std::vector<std::string> added_by_any;
    for (const auto& [key, member_names] : groups) {
        // The name is derived from the group's key, so the members can refer to the combined
        // feature before it is stored further down.
        const std::string combined = "EXTEND_" + alphanum_hash(key);
        const std::string base_name = base_feature_of_key(key);
        std::vector<BaseField> base_fields;
        std::vector<std::string> base_names;
        // Taken from the snapshot because the base may itself be an EXTEND that an earlier group
        // has already replaced in the live container.
        for (const RowFieldPtr& field : base_row_fields(base_name, *snapshot)) {
            base_fields.push_back(get_row_field_details(*field));
            base_names.push_back(base_fields.back().name);
        }

        std::vector<GroupMember> members;
        // Bindings of all members are gathered into one list and hold for the whole group: a
        // member that gives none uses those of the others, and inference runs only if no member
        // gives any.
        ExtendBindings given;
        for (const auto& name : member_names) {
            GroupMember m{name, {}, {}, {}};
            auto items = [&](const char* param) { return inner_exprs(get_feature_param(name, param, *snapshot), *snapshot); };
            for (const ExprPtr& e : items("as_fields")) m.as_fields.push_back(e->get_value());
            for (const ExprPtr& e : items("features")) {
                m.feature_names.push_back(py_str(e->get_value()));
                m.feature_exprs.push_back(e);
            }
            // Upper-cased here because check_given_bindings compares these names with upper-cased
            // base names.
            for (const ExprPtr& e : items("binding_fields")) given.fields.push_back(to_upper(py_str(e->get_value())));
            for (const ExprPtr& e : items("binding_features")) given.features.push_back(py_str(e->get_value()));
            members.push_back(std::move(m));
        }
        // Compares the totals over the group. Equal lengths are needed because later code reads
        // the field and its feature at the same index.
        if (given.fields.size() != given.features.size())
            throw UserException("EXTEND-WRONG-BINDING",
                                "Binding fields and binding features must have the same length, not len(bound_fields)=" +
                                    std::to_string(given.fields.size()) +
                                    " and len(bound_features)=" + std::to_string(given.features.size()));

        Value to_add_nested = Value::list();
        for (const GroupMember& m : members) {
            std::vector<std::string> fields = base_names;
            Value positions = Value::list();
            // One empty position per field, so positions and fields have equal length: two base
            // fields and one added feature give three of each.
            for (size_t i = 0; i < base_names.size() + m.feature_names.size(); ++i)
                positions.items().push_back(Value(Expression::Empty()));
            for (const auto& feature : m.feature_names) fields.push_back(feature_to_feature_ref(feature));
            // Replaces the member under its own name, so features that read it need no change. It
            // takes the base's fields and its own additions only, although the combined row may
            // also hold those of other members. fields has the internal names to read and
            // as_fields the names to show, in the same order.
            lf.set(m.name, make_feature(m.name, "EXTRACT",
                                        {{"base", Expression::Identifier(combined)},
                                         {"positions", std::make_shared<ArrayExpr>(positions)},
                                         {"fields", Expression::LiteralFieldList(fields)},
                                         {"as_fields", Expression::LiteralFieldList(pretty_naming_for_fields(
                                                           base_names, m.as_fields, m.feature_exprs))},
                                         {"mode", Expression::LiteralVarchar("FUNCTION")}}));
            Value names = Value::list();
            for (const auto& feature : m.feature_names) names.items().push_back(Value(feature));
            to_add_nested.items().push_back(names);
        }
        std::vector<std::string> to_add;
        // A feature that several members add is kept once, at its first place: X, Y from one
        // member and Y, Z from another give X, Y, Z, so Y is computed a single time.
        const Value distinct = deduplicate_preserve_order(flatten_nested_array(to_add_nested));
        for (const Value& v : distinct.items())
            to_add.push_back(v.as_str());

        ExtendBindings bindings;
        // Only a refusal for uncomputable features that carries no location yet is given one here;
        // every other error passes through unchanged.
        try {
            bindings = resolve_extend_bindings(lf, base_fields, to_add, given);
        } catch (const UserException& e) {
            // The bindings belong to the group as a whole: shown at its first EXTEND.
            if (e.code() != "EXTEND-UNRESOLVABLE-FEATURES" || has_location(e) || members.empty()) throw;
            rethrow_at(e, feature_name_to_location(members.front().name, snapshot.get()));
        }
        // Runs on the resolved bindings, since inferred ones do not exist before the step above.
        refuse_aggregations_not_grouped_by_bindings(lf, members, to_add, bindings, *snapshot);
        added_by_any.insert(added_by_any.end(), to_add.begin(), to_add.end());
        std::vector<std::string> refs;
        // Made in the order of to_add, so that features and as_fields of the combined EXTEND match
        // by position.
        for (const auto& feature : to_add) refs.push_back(feature_to_feature_ref(feature));
        // The base is named by its feature and the added features by their original names; the
        // catalog carries the definitions from before the rewrite, from which a nested query can
        // be built without the live container.
        lf.set(combined, make_feature(combined, "EXTEND",
                                      {{"base", Expression::Identifier(base_name)},
                                       {"features", feature_names_to_expr(to_add)},
                                       {"as_fields", Expression::LiteralFieldList(refs)},
                                       {"binding_fields", Expression::LiteralFieldList(bindings.fields)},
                                       {"binding_features", Expression::IdentifierList(bindings.features)},
                                       {"catalog", std::make_shared<ArrayExpr>(Value::list(catalog.items()))}}));
    }
    // What only an unread extension adds is read by no query either.
    added_by_any.insert(added_by_any.end(), unread_added.begin(), unread_added.end());
    // Has to wait until every group is done. Each group asks the live container which features are
    // bound from outside, so a binding removed earlier would make a later group that relies on it
    // look uncomputable.
    drop_bindings_of_added_features(lf, added_by_any);
}

}  // namespace velmora
