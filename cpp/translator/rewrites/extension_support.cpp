/*
 * Helpers that build features and read array parameters on behalf of the rewrites. Parameter maps
 * from params_of fit the params argument of new_feature, which packs them into the field map the
 * feature factory takes.
 */
#include "translator/rewrites/extension_support.hpp"

#include "datamodel/expr_and_features/feature.hpp"
#include "shared/printed.hpp"

namespace velmora::rewrites {

Dict params_of(std::initializer_list<std::pair<std::string, ExprPtr>> params) {
    Dict out;
    for (const auto& [name, expr] : params) out.set(Value(name), Value(expr));
    return out;
}

FeaturePtr new_feature(const std::string& name, const std::string& function, const Dict& params,
                       const Value& properties) {
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value(function));
    fields.set(Value("params"), Value(std::make_shared<Dict>(params)));
    // Without properties the key is left out entirely instead of being set to None.
    if (!properties.is_none()) fields.set(Value("properties"), properties);
    return create_feature_or_raise(fields);
}

std::vector<ExprPtr> inner_exprs(const ExprPtr& expr, const LocalFeatures& local_features) {
    std::vector<ExprPtr> out;
    if (!expr) return out;
    const Value items = expr->get_inner_exprs(&local_features);
    // A null expression, or one whose items are no sequence, counts as having no items.
    if (!items.is_sequence()) return out;
    for (const Value& item : items.items()) out.push_back(require_expr(item, "an item"));
    return out;
}

std::string printed_list(const std::vector<std::string>& items) {
    Value list = Value::list();
    for (const auto& item : items) list.items().push_back(Value(item));
    return py_repr(list);
}

LocalFeaturesPtr snapshot_of(const LocalFeatures& local_features) {
    // Setting or removing an entry in one container leaves the other alone, but a change made
    // inside a feature object shows in both.
    auto snapshot = std::make_shared<LocalFeatures>(*local_features.features());
    snapshot->set_language(local_features.language());
    return snapshot;
}

}  // namespace velmora::rewrites
