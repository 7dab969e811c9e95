// Hand-built requests for the inference tests: library entries declared by
// the tests themselves, and containers of features written argument by
// argument.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"
#include "translator/inference/inference_driver.hpp"

namespace velmora::inference_testing {

using T = DataTypeEnum;

// Declares (or redeclares) a library function for the test.
inline void declare(const std::string& name, std::vector<std::string> positions,
                    std::vector<std::vector<DataTypeEnum>> signatures = {},
                    InferenceModeEnum mode = InferenceModeEnum::UNSPECIFIED,
                    std::vector<RestrictionEnum> restrictions = {}) {
    FunctionConfig config;
    config.name = name;
    config.positions = std::move(positions);
    config.inference_mode = mode;
    config.restrictions = std::move(restrictions);
    std::vector<Signature> table;
    for (auto& families : signatures) {
        Signature s;
        s.result = families.back();
        families.pop_back();
        s.params = families;
        table.push_back(s);
    }
    config.signatures = SignatureTable(table);
    global_function_registry()->register_function(config);
}

inline ExprPtr lit(Value value, TypePtr type) { return std::make_shared<LiteralExpr>(std::move(value), std::move(type)); }
inline ExprPtr big(int64_t v) { return lit(Value(v), scalar_type("BIGINT")); }
inline ExprPtr text(const std::string& v) { return lit(Value(v), scalar_type("VARCHAR")); }
inline ExprPtr id(const std::string& name) { return Expression::Identifier(name); }
inline ExprPtr none() { return std::make_shared<EmptyExpr>(); }
inline ExprPtr type_lit(TypePtr type) { return Expression::LiteralType(type); }
inline ExprPtr arr(std::initializer_list<ExprPtr> items) {
    Value list = Value::list();
    for (const auto& e : items) list.items().emplace_back(e);
    return std::make_shared<ArrayExpr>(list);
}

using Args = std::vector<std::pair<std::string, ExprPtr>>;

// A request's container under construction.
struct Request {
    LocalFeaturesPtr lf = std::make_shared<LocalFeatures>();

    FeaturePtr def(const std::string& name, const std::string& function, const Args& args) {
        auto f = std::make_shared<Feature>(name, function);
        for (const auto& [param, expr] : args) f->params->set(Value(param), Value(expr));
        lf->set(name, f);
        return f;
    }
    // A feature that arrives typed (an input of the given type).
    FeaturePtr typed(const std::string& name, TypePtr type) {
        FeaturePtr f = def(name, "INPUT", {{"type", type_lit(type)}});
        f->feature_type = std::move(type);
        return f;
    }
    // Types the named features (and what they read among them).
    void infer(const std::vector<std::string>& names) {
        inference::compute_local_features_with_inferred_attributes(names, *lf, true);
    }
    // The signature text of one feature once typed.
    std::string typed_as(const std::string& name) {
        infer({name});
        return lf->at(name)->signature.value_or("");
    }
    std::string olvex_type(const std::string& name) { return lf->at(name)->feature_type->serialize(LanguageEnum::OLVEX); }
};

}  // namespace velmora::inference_testing
