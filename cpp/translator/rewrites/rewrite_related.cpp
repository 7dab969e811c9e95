/*
 * Replaces each RELATED feature with a row, an extend and an extract, after working out which one
 * feature the row's value has to be bound to. That feature is the first group-by key when the
 * added expression leads to a grouped aggregate, and otherwise the single input upstream of it.
 * Questions about the features are put to a snapshot taken before the loop, while results are
 * stored in the live container. A RELATED feature that cannot be reduced to one binding ends the
 * pass with a UserException carrying the location of its definition.
 */
#include "translator/rewrites/rewrite_related.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

using rewrites::inner_exprs;
using rewrites::make_feature;

namespace {

std::vector<std::string> upstream_of(const std::string& feature_name, LocalFeatures& lf) {
    Dict no_additional;
    return get_upstream_dependencies(ValueList{Value(feature_name)}, lf, &no_additional, false);
}

// The separator goes before each name but the first, so U and V give "U, V", one name stands bare
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

}  // namespace

std::vector<std::string> get_input_features(const std::string& feature_name, LocalFeatures& lf) {
    std::vector<std::string> inputs;
    for (const auto& name : upstream_of(feature_name, lf)) {
        FeaturePtr f = lf.get(name);
        if (f && (f->function == "INPUT" || f->function == "INPUT_TRANSFORM_L")) inputs.push_back(name);
    }
    return inputs;
}

// The feature itself is tried before its dependencies, so its own grouping wins over one further
// upstream. An aggregate whose group-by is no array or has no items does not end the search, and
// of several keys only the first is returned: for [K, M] the result is K.
ExprPtr find_group_by_in_dependencies(const std::string& feature_name, LocalFeatures& lf) {
    std::vector<std::string> candidates{feature_name};
    for (auto& name : upstream_of(feature_name, lf)) candidates.push_back(std::move(name));
    for (const auto& name : candidates) {
        FeaturePtr f = lf.get(name);
        if (!f || !is_aggregate_function(f->function)) continue;
        ExprPtr group_by = get_feature_param(name, "group_by", lf);
        if (!group_by->is_array()) continue;
        std::vector<ExprPtr> keys = inner_exprs(group_by, lf);
        if (!keys.empty()) return keys.front();
    }
    return nullptr;
}

namespace {

// The name of a feature written as a bare reference: an expression written
// inline is a feature under a generated name.
std::string referenced_name(const ExprPtr& expr) {
    // An empty result stands for "not a plain reference"; rewrite_related tests for it before it
    // looks the name up or prints it.
    if (!expr->is_identifier()) return {};
    std::string name = py_str(expr->get_value());
    return is_generated_feature_name(name) ? std::string() : name;
}

}  // namespace

void rewrite_related(LocalFeatures& lf) {
    if (!rewrites::any_feature_calls(lf, {"RELATED"})) return;

    // Lookups go to the container as it was; changes go to the live one, so
    // a RELATED feature that reads another is analysed in its RELATED form.
    LocalFeaturesPtr snapshot = rewrites::snapshot_of(lf);
    for (const auto& [name, feature] : lf.all_items()) {
        if (get_feature_function(name, *snapshot) != "RELATED") continue;
        ExprPtr base = get_feature_param(name, "base", *snapshot);
        ExprPtr add = get_feature_param(name, "add", *snapshot);

        // Stays null for an inline expression or an undefined name, and both are then refused
        // below through `added`.
        ExprPtr group_by_key;
        const std::string added = referenced_name(add);
        if (!added.empty() && snapshot->contains(added)) group_by_key = find_group_by_in_dependencies(added, *snapshot);

        // Hashing the RELATED feature's own name ties the generated names to it, so that several
        // RELATED features in one container do not share a row, an extend or a field.
        const std::string hash = alphanum_hash_of_text(name);
        const std::string row_name = "RELATED_ROW_" + hash;
        const std::string extend_name = "RELATED_EXTEND_" + hash;
        const std::string add_field = "related_add_" + hash;
        const std::string base_field = "related_base_" + hash;

        lf.set(row_name, make_feature(row_name, "ROW_CONSTRUCTOR",
                                      {{"expressions", std::make_shared<ArrayExpr>(Value::list({Value(base)}))},
                                       {"fields", Expression::LiteralFieldList({base_field})}}));

        // Shown where the RELATED call is written.
        auto refuse = [&](const char* code, const std::string& message) {
            throw UserException(code, message, feature_name_to_location(name, snapshot.get()));
        };
        // For RELATED(T VIA B) with T an aggregate grouped by K, the value of B is bound to K;
        // without a grouping the search for an input starts from T itself. A group key written
        // inline has no plain name and is refused just like an inline `add`.
        const std::string binding_name = group_by_key ? referenced_name(group_by_key) : added;
        if (binding_name.empty())
            refuse("RELATED-COMPLEX-EXPRESSION",
                   "RELATED can only be used with a simple feature reference, not a complex expression. "
                   "Use EXTEND instead for complex expressions.");
        const std::string shown = "RELATED(" + binding_name + " VIA " + py_str(base->get_value()) + ") cannot be used because ";
        if (!snapshot->contains(binding_name))
            refuse("RELATED-FEATURE-NOT-FOUND", shown + "feature " + binding_name + " is not defined.");
        // A group-by key is taken as the binding feature as it stands, whatever its function, so
        // the two checks that follow can only fail on the path without a grouping.
        const std::vector<std::string> inputs =
            group_by_key ? std::vector<std::string>{binding_name} : get_input_features(binding_name, *snapshot);
        if (inputs.empty())
            refuse("RELATED-NO-INPUT", shown + binding_name +
                                           " does not depend on any INPUT feature. Use EXTEND instead for "
                                           "explicit binding.");
        // The row has one field, so just one feature can be bound to it. If T reads the inputs U
        // and V, the message lists "U, V".
        if (inputs.size() > 1)
            refuse("RELATED-MULTIPLE-INPUTS", shown + binding_name + " depends on multiple INPUT features: " +
                                                  joined(inputs) + ". Use EXTEND instead to specify which INPUT to bind to.");

        // The one base field feeds the one feature left by the checks above, and `add` is computed
        // into the one field that the EXTRACT below reads.
        lf.set(extend_name, make_feature(extend_name, "EXTEND",
                                         {{"base", Expression::Identifier(row_name)},
                                          {"features", std::make_shared<ArrayExpr>(Value::list({Value(add)}))},
                                          {"as_fields", Expression::LiteralFieldList({add_field})},
                                          {"binding_fields", Expression::LiteralFieldList({base_field})},
                                          {"binding_features", Expression::IdentifierList(inputs)},
                                          {"catalog", Expression::Empty()}}));
        // Stored under the original name in place of the RELATED feature, so features that refer
        // to it need no change.
        lf.set(name, make_feature(name, "EXTRACT",
                                  {{"base", Expression::Identifier(extend_name)},
                                   {"positions", Expression::Empty()},
                                   {"fields", Expression::LiteralField(add_field)},
                                   {"as_fields", Expression::Empty()},
                                   {"mode", Expression::LiteralVarchar("OPERATOR")}}));
    }
}

}  // namespace velmora
