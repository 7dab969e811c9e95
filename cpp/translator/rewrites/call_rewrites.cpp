#include "translator/rewrites/call_rewrites.hpp"

#include <vector>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/text.hpp"
#include "translator/local_function_loading.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

using rewrites::make_feature;

namespace {

constexpr const char* kCall = "POTENTIAL_MACRO_OR_UDF";

std::string position_name(size_t index) { return "position_" + std::to_string(index); }

// The names an array parameter lists ("inputs" of a macro or a prepared
// statement).
std::vector<std::string> listed_names(const Feature& feature, const char* param_name,
                                      const LocalFeatures& local_features) {
    ExprPtr expr = feature.param(param_name);
    if (!expr)
        throw ApplicationException("PARAM-NOT-FOUND", "Feature " + feature.name + " has no parameter " + param_name);
    std::vector<std::string> names;
    Value values;
    if (expr->is_identifier()) {
        // Written as a call, MACRO(body, ARRAY[a, b]): the array feature the
        // list became.
        values = Value::list();
        for (const Value& item : get_inner_exprs_universal(Value(expr), &local_features).items()) {
            ExprPtr e = require_expr(item, "an array element");
            values.items().push_back(e->is_identifier() ? Value(e->get_value_identifier()) : e->value());
        }
    } else {
        values = expr->get_inner_values(&local_features);
    }
    for (const Value& v : values.items()) {
        if (!v.is_text())
            throw UserException("INVALID-FEATURE-REFERENCE",
                                "The " + std::string(param_name) + " of " + feature.name + " must name features");
        names.push_back(v.as_str());
    }
    return names;
}

std::string identifier_param(const Feature& feature, const char* param_name) {
    ExprPtr expr = feature.param(param_name);
    if (!expr)
        throw ApplicationException("PARAM-NOT-FOUND", "Feature " + feature.name + " has no parameter " + param_name);
    Value v = expr->get_value();
    if (!v.is_text())
        throw UserException("INVALID-FEATURE-REFERENCE",
                            "The " + std::string(param_name) + " of " + feature.name + " must name a feature");
    return v.as_str();
}

// The call's argument at `index`; a position the call leaves out is an
// omitted argument, as in a call written with fewer arguments.
ExprPtr argument(const Feature& call, size_t index) {
    ExprPtr arg = call.param(position_name(index));
    return arg ? arg : std::make_shared<EmptyExpr>();
}

// The registered function a call names. A UDF feature of the request (or
// the registry) that the request has not registered yet is registered now:
// nothing else registers a function that is only ever called.
ConstFunctionConfigPtr function_of_call(const std::string& called, const LocalFeatures& local_features) {
    if (ConstFunctionConfigPtr config = get_function_config(called)) return config;
    FeaturePtr feature = get_feature_or_none(called, local_features);
    if (!feature || feature->function != "UDF") return nullptr;
    load_functions_in_local_function_registry(ValueList{Value(called)}, local_features);
    return get_function_config(called);
}

size_t argument_count(const Feature& call) {
    size_t count = 0;
    for (const auto& [key, value] : call.params->items())
        if (key.is_str() && key.as_str().rfind("position_", 0) == 0) ++count;
    return count;
}

// An identifier of a feature, typed FEATURE (the "base" of a VARIANT).
ExprPtr feature_identifier(const std::string& name) {
    return std::make_shared<IdentifierExpr>(name, scalar_type("FEATURE"));
}

// An array of expressions typed ARRAY<FEATURE> (the "origin" and
// "replacement" of a VARIANT).
ExprPtr feature_array(ValueList items) {
    return std::make_shared<ArrayExpr>(Value::list(std::move(items)), array_type(scalar_type("FEATURE")));
}

FeaturePtr variant_of(const std::string& name, const std::string& base, const std::vector<std::string>& origins,
                      ValueList replacements) {
    ValueList origin;
    for (const auto& input : origins) origin.push_back(Value(std::make_shared<IdentifierExpr>(input)));
    return make_feature(name, "VARIANT",
                        {{"base", feature_identifier(base)},
                         {"origin", feature_array(std::move(origin))},
                         {"replacement", feature_array(std::move(replacements))}});
}

}  // namespace

void rewrite_macros(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {kCall})) return;
    Dict rewritten;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != kCall) continue;
        const std::string called = identifier_param(*feature, "function");
        FeaturePtr macro = get_feature_or_none(called, local_features);
        if (!macro) throw UserException("MACRO-NOT-FOUND", "Macro " + called + " not found");
        if (macro->function != "MACRO") continue;
        const std::string body = identifier_param(*macro, "base");
        const std::vector<std::string> inputs = listed_names(*macro, "inputs", local_features);
        // One entry per distinct input, at its first place; a repeated input
        // takes the later argument.
        // An argument beyond the inputs would be dropped without a word.
        if (const size_t passed = argument_count(*feature); passed > inputs.size())
            throw UserException("MACRO-TOO-MANY-ARGUMENTS", "Macro " + called + " takes " +
                                                                std::to_string(inputs.size()) + " arguments, " + name +
                                                                " passes " + std::to_string(passed),
                                feature_name_to_location(name, &local_features));
        std::vector<std::string> order;
        Dict arguments;
        for (size_t i = 0; i < inputs.size(); ++i) {
            ExprPtr arg = feature->param(position_name(i));
            if (!arg)
                throw UserException("MACRO-ARGUMENT-MISSING", "Macro " + called + " takes " +
                                                                  std::to_string(inputs.size()) + " arguments, " +
                                                                  name + " passes " + std::to_string(argument_count(*feature)));
            if (!arguments.contains(Value(inputs[i]))) order.push_back(inputs[i]);
            arguments.set(Value(inputs[i]), Value(arg));
        }
        ValueList replacements;
        for (const auto& input : order) replacements.push_back(arguments.get_or(Value(input)));
        rewritten.set(Value(name), Value(variant_of(name, body, inputs, std::move(replacements))));
    }
    local_features.update(rewritten);
}

void rewrite_udfs(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {kCall})) return;
    Dict rewritten;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != kCall) continue;
        if (!feature->param("function")) continue;
        const std::string called = identifier_param(*feature, "function");
        ConstFunctionConfigPtr config = function_of_call(called, local_features);
        if (!config) continue;
        rewrites::Params params;
        for (size_t i = 0; i < config->positions.size(); ++i)
            params.emplace_back(config->positions[i], argument(*feature, i));
        rewritten.set(Value(name), Value(make_feature(name, called, params)));
    }
    local_features.update(rewritten);
}

std::string generate_new_feature_name(const std::string& feature_name, const std::string& rewrite_id) {
    const size_t dot = feature_name.rfind('.');
    return (dot == std::string::npos ? feature_name : feature_name.substr(dot + 1)) + "_" + rewrite_id;
}

std::string prepared_statement_rewrite_id(const std::string& statement_name) {
    std::string id = sha256_hex(statement_name).substr(0, 8);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

void rewrite_prepared_statements(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"PREPARED_STATEMENT"})) return;
    std::vector<std::pair<std::string, FeaturePtr>> statements;
    for (auto& item : local_features.all_items())
        if (item.second->function == "PREPARED_STATEMENT") statements.push_back(std::move(item));
    if (statements.empty()) return;
    if (statements.size() > 1)
        throw ApplicationException("TOO_MANY_PREPARED_STATEMENTS", "There should be only one stored procedure in the DAG");
    const auto& [name, statement] = statements.front();
    const std::string rewrite_id = prepared_statement_rewrite_id(name);
    const std::string base = identifier_param(*statement, "base");
    const std::vector<std::string> inputs = listed_names(*statement, "inputs", local_features);
    // Each input reads the feature named after it and the statement, which
    // whoever runs the statement defines to supply its values. A request
    // that defines none for an input (the statement selected like any other
    // feature) supplies that input itself: its own bindings reach the base.
    ValueList replacements;
    for (const auto& input : inputs) {
        const std::string generated = generate_new_feature_name(input, rewrite_id);
        const bool supplied = get_feature_or_none(generated, local_features) != nullptr;
        replacements.push_back(Value(std::make_shared<IdentifierExpr>(supplied ? generated : input)));
    }
    Dict rewritten;
    rewritten.set(Value(name), Value(variant_of(name, base, inputs, std::move(replacements))));
    local_features.update(rewritten);
}

}  // namespace velmora
