/*
 * Gives the table rewrites their helpers for building features and reading parameters, with
 * creation errors left to create_feature_or_raise and require_expr.
 */
#include "translator/rewrites/table_rewrite_support.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/types.hpp"

namespace velmora::rewrite_support {

FeaturePtr make_feature(const std::string& name, const std::string& function, const Params& params) {
    auto param_dict = std::make_shared<Dict>();
    for (const auto& [key, expr] : params) param_dict->set(Value(key), Value(expr));
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value(function));
    fields.set(Value("params"), Value(param_dict));
    return create_feature_or_raise(fields);
}

// Callers must test the result for null before passing it on to inner_exprs, which takes a
// reference.
ExprPtr param_or_null(const Feature& feature, std::string_view name) { return feature.param(name); }

// An expression whose inner value is no sequence gives an empty list, so a caller cannot tell it
// from an empty array by the result.
std::vector<ExprPtr> inner_exprs(const Expr& expr, const LocalFeatures& local_features) {
    std::vector<ExprPtr> out;
    Value items = expr.get_inner_exprs(&local_features);
    if (!items.is_sequence()) return out;
    for (const auto& item : items.items()) out.push_back(require_expr(item, "an array element"));
    return out;
}

ValueList name_list(const std::vector<std::string>& names) {
    ValueList out;
    for (const auto& n : names) out.push_back(Value(n));
    return out;
}

ExprPtr feature_record(const FeaturePtr& feature) {
    return std::make_shared<LiteralExpr>(Value(feature), scalar_type("FEATURE"));
}

}  // namespace velmora::rewrite_support
