/*
 * Three in-place rewrites over the feature container that fill in or normalise definitions before
 * later stages read them. The first gives key lookups the base of their index, the second turns
 * BIND_VALUE into BIND_VALUES over a one-element array, and the third redefines bound intermediary
 * features as INPUT features typed from the bound array. Their order matters for the last two: the
 * third recognises only BIND_VALUES, so a BIND_VALUE binding is covered only once the second has
 * run. Features keep their names throughout, so references to them stay valid.
 */
#include "translator/rewrites/rewrite_misc.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "translator/dependencies.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

using rewrites::make_feature;

// ------------------------------------------------------------ key access

void rewrite_element_at_key_or_keys(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"ELEMENT_AT_KEY", "ELEMENTS_AT_KEY"})) return;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "ELEMENT_AT_KEY" && feature->function != "ELEMENTS_AT_KEY") continue;
        // A lookup on anything but an index is left for the type inference,
        // which refuses it where the text names it.
        ExprPtr index_param = get_feature_param(name, "index", local_features);
        if (!index_param->is_identifier()) continue;
        const std::string index = index_param->get_value_identifier();
        const std::string index_function = get_feature_function(index, local_features);
        if (index_function != "INDEX_UNIQUE" && index_function != "INDEX_MULTI") continue;
        // The base is read from the index feature's own definition and stored as an extra "base"
        // parameter on the lookup, which then names its base directly without going through the
        // index.
        const std::string base = get_feature_param(index, "base", local_features)->get_value_identifier();
        local_features.at(name)->params->set(Value("base"), Value(std::make_shared<IdentifierExpr>(base)));
    }
}

// ------------------------------------------------------------ single bound value

void rewrite_bind_value(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"BIND_VALUE"})) return;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "BIND_VALUE") continue;
        ExprPtr value = get_feature_param(name, "value", local_features);
        // Hashing the binding's name gives each binding its own array name, the same on every run.
        // For example, b := BIND_VALUE(5, x) yields an array feature holding [5], and b becomes
        // BIND_VALUES over that array, still binding x.
        const std::string array_name = "UNNAMED_FEATURE_" + alphanum_hash_of_text(name);
        local_features.set(array_name,
                           make_feature(array_name, "ARRAY_CONSTRUCTOR",
                                        {{"expressions", std::make_shared<ArrayExpr>(Value::list({Value(value)}))}}));
        // Must be read before the set below, which replaces the definition these parameters come
        // from.
        ExprPtr features = get_feature_param(name, "features", local_features);
        local_features.set(
            name, make_feature(name, "BIND_VALUES",
                               {{"array", std::make_shared<IdentifierExpr>(array_name)},
                                {"features", features},
                                {"ordinality", std::make_shared<LiteralExpr>(Value(false), scalar_type("BOOLEAN"))}}));
    }
}

// ------------------------------------------------------------ bound intermediary features

namespace {

// Functions a bound feature may keep. A member defined by anything else counts as an intermediary
// feature whose definition conflicts with being bound.
constexpr std::array<std::string_view, 5> kAllowedBoundFunctions{"INPUT", "BIND_VALUES", "BIND_SQL", "BIND_SQL_OR",
                                                                 "BIND_COLUMNS"};

bool allowed_bound_function(std::string_view function) {
    return std::find(kAllowedBoundFunctions.begin(), kAllowedBoundFunctions.end(), function) !=
           kAllowedBoundFunctions.end();
}

// A BIND_VALUES whose array is another feature, named by an identifier.
bool is_candidate_binding(const Feature& feature) {
    if (feature.function != "BIND_VALUES") return false;
    ExprPtr array = feature.param("array");
    return array && array->is_identifier();
}

// The features the binding binds, in field order (their expressions).
ValueList bound_members(const Feature& binding, const LocalFeatures& local_features) {
    ExprPtr features = binding.param("features");
    if (!features) throw ApplicationException("PARAM-NOT-FOUND", "BIND_VALUES " + binding.name + " has no features");
    return features->get_inner_exprs(&local_features).items();
}

// The held feature a member names, or null (a member that names nothing held).
FeaturePtr held_member(const Value& member, const LocalFeatures& local_features) {
    ExprPtr expr = require_expr(member, "a bound feature");
    Value name = expr->get_value();
    // A member whose value is not text cannot be a feature name, so it is passed over instead of
    // being looked up.
    if (!name.is_text()) return nullptr;
    return local_features.get(name.as_str());
}

// The type a bound feature at `position` takes from the array's element type.
TypePtr bound_type(const TypePtr& element_type, size_t position) {
    if (element_type->is_row()) {
        const auto& fields = element_type->get_row_inner_type();
        if (fields.size() > position) return fields[position]->field_type();
    }
    return element_type;
}

}  // namespace

// Works in three passes: find the bindings with an intermediary member, infer the types of their
// arrays, then handle each such member. Strict mode raises at the first member whose type can be
// derived, suggesting the INPUT definition to add; otherwise the member's definition is replaced
// by that INPUT and its former expression is dropped.
void rewrite_bound_feature_definitions(LocalFeatures& local_features, bool strict_mode) {
    std::vector<std::string> arrays;
    std::vector<std::string> bindings;
    // Read in place: nothing changes the container before the candidates are all found.
    for (const auto& [key, value] : local_features.features()->items()) {
        const FeaturePtr feature = feature_of_value(value);
        if (!is_candidate_binding(*feature)) continue;
        const std::string& name = key.as_str();
        for (const Value& member : bound_members(*feature, local_features)) {
            FeaturePtr bound = held_member(member, local_features);
            if (!bound || allowed_bound_function(bound->function)) continue;
            arrays.push_back(feature->param("array")->get_value_identifier());
            bindings.push_back(name);
            // One offending member is enough to list the binding, and stopping here lists it once;
            // the last loop goes through all its members again.
            break;
        }
    }
    // Without candidates, the type inference below is skipped altogether.
    if (arrays.empty()) return;

    // The inference types the features it is given from the types of their
    // dependencies: the arrays' upstream features are typed first.
    ValueList nodes;
    for (const auto& name : arrays) nodes.emplace_back(name);
    std::vector<std::string> to_type = get_upstream_dependencies(nodes, local_features, nullptr, false);
    std::reverse(to_type.begin(), to_type.end());
    // The arrays go last because their types depend on the upstream features before them.
    to_type.insert(to_type.end(), arrays.begin(), arrays.end());
    local_features.infer_attributes(to_type, false);
    for (const std::string& binding_name : bindings) {
        FeaturePtr binding = local_features.at(binding_name);
        FeaturePtr array = local_features.get(binding->param("array")->get_value_identifier());
        // Without a known array type there is nothing to derive from, so the binding is left as it
        // is, even in strict mode.
        if (!array || !array->feature_type || !array->feature_type->is_array()) continue;
        const TypePtr element_type = array->feature_type->get_array_inner_type();
        const ValueList members = bound_members(*binding, local_features);
        for (size_t position = 0; position < members.size(); ++position) {
            FeaturePtr bound = held_member(members[position], local_features);
            // Checked again because an earlier binding may have already turned a shared member
            // into an INPUT. The first binding processed therefore decides its type.
            if (!bound || allowed_bound_function(bound->function)) continue;
            const std::string bound_name = require_expr(members[position], "a bound feature")->get_value().as_str();
            TypePtr type = bound_type(element_type, position);
            if (strict_mode) {
                std::string text = type->serialize(LanguageEnum::OLVEX);
                // An unknown type cannot be suggested as a definition, so the message shows a
                // placeholder for the user to fill in.
                if (text == "UNKNOWN") text = "<TYPE OF YOUR INPUT>";
                throw UserException("BOUND-FEATURE-NOT-INPUT",
                                    "Feature '" + bound_name +
                                        "' is bound but not defined as INPUT. When binding an intermediary feature, "
                                        "you must explicitly define it as an INPUT. Add this definition: " +
                                        bound_name + " := INPUT(" + text + ")");
            }
            local_features.set(bound_name,
                               make_feature(bound_name, "INPUT", {{"type", Expression::LiteralType(type)}}));
        }
    }
}

}  // namespace velmora
