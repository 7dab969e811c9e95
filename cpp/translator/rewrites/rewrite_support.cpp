/*
 * Builds features, literals and lists for the rewrite passes, and gives them a cheap test for work
 * to do and a snapshot to read from while they change the live container.
 */
#include "translator/rewrites/rewrite_support.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/types.hpp"
#include "shared/printed.hpp"

namespace velmora::rewrites {

FeaturePtr make_feature(const std::string& name, const std::string& function, const Params& params,
                        const Value& properties) {
    auto param_dict = std::make_shared<Dict>();
    for (const auto& [key, expr] : params) param_dict->set(Value(key), Value(expr));
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value(function));
    fields.set(Value("params"), Value(param_dict));
    // The entry is left out altogether when no properties are given, rather than stored as a none
    // value.
    if (!properties.is_none()) fields.set(Value("properties"), properties);
    return create_feature_or_raise(fields);
}

// A null expression and one whose inner value is no sequence both give an empty list, so callers
// can pass an optional parameter unchecked. Items go through require_expr, which is told what was
// expected for its message.
std::vector<ExprPtr> inner_exprs(const ExprPtr& expr, const LocalFeatures& local_features) {
    std::vector<ExprPtr> out;
    if (!expr) return out;
    const Value items = expr->get_inner_exprs(&local_features);
    if (!items.is_sequence()) return out;
    for (const Value& item : items.items()) out.push_back(require_expr(item, "an array element"));
    return out;
}

std::string printed_list(const std::vector<std::string>& items) {
    Value list = Value::list();
    for (const auto& item : items) list.items().push_back(Value(item));
    return py_repr(list);
}

ValueList name_list(const std::vector<std::string>& names) {
    ValueList out;
    for (const auto& n : names) out.push_back(Value(n));
    return out;
}

ExprPtr feature_record(const FeaturePtr& feature) {
    return std::make_shared<LiteralExpr>(Value(feature), scalar_type("FEATURE"));
}

// Names are compared exactly, and the search ends at the first feature that matches.
bool any_feature_calls(const LocalFeatures& local_features, std::initializer_list<std::string_view> functions) {
    return any_feature_calls_where(local_features, [&](const std::string& called) {
        for (std::string_view function : functions)
            if (called == function) return true;
        return false;
    });
}

// Storing a feature under a name in the live container does not show in the snapshot, but changing
// a feature object in place shows in both, because the objects are shared. The language is set
// separately since the constructor is given only the mapping.
LocalFeaturesPtr snapshot_of(const LocalFeatures& local_features) {
    auto snapshot = std::make_shared<LocalFeatures>(*local_features.features());
    snapshot->set_language(local_features.language());
    return snapshot;
}

}  // namespace velmora::rewrites
