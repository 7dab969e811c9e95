#include "translator/format/feature_lookups.hpp"

#include <array>
#include <functional>

#include "datamodel/expr_and_features/value_forms.hpp"
#include "registry/store.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"
#include "shared/text.hpp"

namespace velmora::format {

namespace {

// The printed form of a list of names: ['a', 'b'].
std::string printed_names(const std::vector<std::string>& names) {
    Value list = Value::list();
    for (const auto& n : names) list.items().push_back(Value(n));
    return py_repr(list);
}

const LocalFeatures& container_or_empty(const Value& local_features, LocalFeaturesPtr& holder) {
    if (local_features.is_none()) {
        holder = std::make_shared<LocalFeatures>();
        return *holder;
    }
    holder = local_features_of_value(local_features);
    if (!holder) throw TypeError("local_features must be a LocalFeatures or None, not " + local_features.type_name());
    return *holder;
}

FeaturePtr find_feature(const std::string& name, const LocalFeatures& local_features) {
    if (auto f = local_features.get(name)) return f;
    if (auto store = current_registry_store()) return store->get_feature(name);
    return nullptr;
}

[[noreturn]] void feature_not_found(const std::string& name, const LocalFeatures& local_features) {
    throw UserException("FEATURE-NOT-FOUND", "Feature feature_name=" + py_repr_string(name) +
                                                 " not found in available features " +
                                                 printed_names(local_features.available_features_named()) +
                                                 " or in the registry.");
}

ValueList items_of_array(const Expr& array) {
    ValueList items = array.get_inner_exprs().items();
    for (const Value& item : items)
        if (!expr_of_value(item))
            throw ApplicationException("ITEM-NOT-EXPR", "expr=" + py_repr(item) + " is not an Expr.");
    return items;
}

ValueList inner_exprs_in(const Value& value, const LocalFeatures& local_features,
                         const std::function<FeaturePtr(const std::string&)>& get_feature) {
    ExprPtr expr = expr_of_value(value);
    if (!expr) throw ApplicationException("ITEM-NOT-EXPR", "expr=" + py_repr(value) + " is not an Expr.");
    if (expr->is_identifier()) {
        FeaturePtr feature = get_feature(expr->get_value_identifier());
        if (feature->function != "ARRAY_CONSTRUCTOR")
            throw ApplicationException("GET-INNER-EXPRS-IDENTIFIER-FUNCTION",
                                       "get_inner_exprs: expr=" + expr->repr() +
                                           " is an identifier of a function feature.function=" +
                                           py_repr_string(feature->function));
        ExprPtr expressions = feature_param(*feature, "expressions");
        return inner_exprs_in(Value(expressions), local_features, get_feature);
    }
    if (expr->is_array()) return items_of_array(*expr);
    if (expr->is_empty()) return {};
    if (expr->get_type(&local_features)->is_unknown()) return {};
    throw ApplicationException("GET-INNER-EXPRS-NOT-ARRAY-OR-IDENTIFIER",
                               "get_inner_exprs: expr=" + expr->repr() + " is not an array nor an identifier.");
}

}  // namespace

ExprPtr feature_param(const Feature& feature, const std::string& param_name) {
    if (ExprPtr e = feature.param(param_name)) return e;
    if (const Value* held = feature.params->get(Value(param_name))) {
        // A parameter held as something else than an expression.
        throw TypeError("parameter " + py_repr_string(param_name) + " of feature " + py_repr_string(feature.name) +
                        " must be an Expr, not " + held->type_name());
    }
    Value keys = Value::list();
    for (const auto& item : feature.params->items()) keys.items().push_back(item.first);
    throw ApplicationException("PARAM-NOT-FOUND", "get_feature_param: param_name=" + py_repr_string(param_name) +
                                                      " of feature_name=" + py_repr_string(feature.name) +
                                                      " not found in feature.params.keys()=dict_keys(" +
                                                      py_repr(keys) + ")");
}

FeatureLookup::FeatureLookup(LocalFeaturesPtr local_features)
    : local_features_(local_features ? std::move(local_features) : std::make_shared<LocalFeatures>()) {}

bool FeatureLookup::is_feature(const std::string& name) const {
    if (local_features_->contains(name)) return true;
    if (auto it = stored_names_.find(name); it != stored_names_.end()) return it->second;
    auto store = current_registry_store();
    const bool stored = store && store->is_feature(name);
    if (store) stored_names_.emplace(name, stored);
    return stored;
}

FeaturePtr FeatureLookup::get_feature(const std::string& name) const {
    if (auto f = local_features_->get(name)) return f;
    FeaturePtr found;
    if (auto it = stored_.find(name); it != stored_.end()) {
        found = it->second;
    } else if (auto store = current_registry_store()) {
        found = store->get_feature(name);
        stored_.emplace(name, found);
    }
    if (!found) feature_not_found(name, *local_features_);
    return found;
}

ExprPtr FeatureLookup::get_feature_param(const std::string& feature_name, const std::string& param_name) const {
    return feature_param(*get_feature(feature_name), param_name);
}

ValueList FeatureLookup::get_inner_exprs_universal(const Value& expr) const {
    return inner_exprs_in(expr, *local_features_, [this](const std::string& name) { return get_feature(name); });
}

ValueList inner_exprs(const Value& expr, const Value& local_features) {
    LocalFeaturesPtr holder;
    const LocalFeatures& lf = container_or_empty(local_features, holder);
    return inner_exprs_in(expr, lf, [&lf](const std::string& name) {
        FeaturePtr f = find_feature(name, lf);
        if (!f) feature_not_found(name, lf);
        return f;
    });
}

// ------------------------------------------------------------------ literals

namespace {

constexpr int kMaxLiteralNesting = 1000;

[[noreturn]] void literal_refused(const Expr& node, const char* code, const char* what) {
    throw ApplicationException(code, "node=" + node.repr() + what);
}

std::string quoted(const std::string& s) { return "'" + double_single_quotes(s) + "'"; }

std::string interval_text(const Value& value) {
    static const std::array<const char*, 9> units = {"YEARS",   "MONTHS",       "DAYS",         "HOURS",      "MINUTES",
                                                     "SECONDS", "MILLISECONDS", "MICROSECONDS", "NANOSECONDS"};
    Value numbers = deserialize_interval(value);
    std::string pieces;
    const ValueList& items = numbers.items();
    for (size_t i = 0; i < items.size() && i < units.size(); ++i) {
        if (!items[i].is_int()) throw TypeError("an interval component must be an int, not " + items[i].type_name());
        if (items[i].as_int() <= 0) continue;
        if (!pieces.empty()) pieces += ' ';
        pieces += std::to_string(items[i].as_int()) + " " + units[i];
    }
    return "INTERVAL '" + pieces + "'";
}

std::string literal_text(const Value& node, int depth);
std::string literal_text(const Expr& node, int depth);

std::string joined_items(const Value& items, int depth) {
    if (!items.is_sequence()) throw TypeError("a literal array value must be a list, not " + items.type_name());
    std::string out;
    bool first = true;
    for (const Value& item : items.items()) {
        if (!first) out += ", ";
        first = false;
        out += literal_text(item, depth + 1);
    }
    return out;
}

std::string literal_text(const Value& node_value, int depth) {
    ExprPtr node = expr_of_value(node_value);
    return node ? literal_text(*node, depth) : py_str(node_value);
}

std::string literal_text(const Expr& expr, int depth) {
    const Expr* node = &expr;
    if (node->is_empty()) return "NULL";
    if (!node->is_literal()) literal_refused(*node, "DISPLAY-LITERAL-TOKEN-NOT-LITERAL", " is not a literal!");
    if (depth > kMaxLiteralNesting)
        literal_refused(*node, "DISPLAY-LITERAL-TOKEN-TOO-DEEP", " nests literals deeper than the engine writes!");
    const TypePtr type = node->get_type();
    const Value& value = node->get_value();
    if (type->is_array()) return "ARRAY[" + joined_items(value, depth) + "]";
    if (type->is_row()) return "ROW(" + joined_items(value, depth) + ")";
    if (!type->is_scalar_extended())
        literal_refused(*node, "DISPLAY-LITERAL-TOKEN-NOT-SCALAR-LITERAL", " is not a scalar literal!");
    if (type->is_varchar()) return quoted(py_str(value));
    if (type->is_xxxint() || type->is_xxxfloat()) {
        if (type->is_bigint()) return py_str(value);
        return static_cast<const ScalarType&>(*type).name() + " '" + py_str(value) + "'";
    }
    if (type->is_decimal() || type->is_query()) return py_str(value);
    if (type->is_keyword()) return node->get_value_str();
    if (type->is_type()) return "TYPE '" + node->get_value_type()->serialize(LanguageEnum::OLVEX) + "'";
    if (type->is_feature() || type->is_field()) {
        std::string name = node->get_value_feature_name();
        return std::string(type->is_feature() ? "FEATURE " : "FIELD ") + quoted(name);
    }
    if (type->is_boolean()) {
        if (value.is_text()) return to_lower(value.as_str()) == "true" ? "TRUE" : "FALSE";
        if (value.is_bool()) return value.as_bool() ? "TRUE" : "FALSE";
        literal_refused(*node, "DISPLAY-LITERAL-TOKEN-NOT-BOOLEAN-LITERAL", " is not a valid boolean literal!");
    }
    if (type->is_date()) return "DATE " + quoted(py_str(value));
    if (type->is_timestamp()) return "TIMESTAMP '" + py_str(value) + "'";
    if (type->is_interval()) return interval_text(value);
    if (type->is_json()) return "JSON '" + py_str(value) + "'";
    if (value.is_str() && value.as_str() == "NULL") return "NULL";
    if (auto* scalar = dynamic_cast<const ScalarType*>(type.get());
        scalar && (scalar->name() == "SQLCOLUMN" || scalar->name() == "SQLTABLE"))
        return quoted(py_str(value));
    return "-->LITERAL(" + node->str() + " : " + py_str(value) + " AS " + type->str() + ")<--";
}

}  // namespace

std::string olvex_literal_text(const Value& node) { return literal_text(node, 0); }
std::string olvex_literal_text(const Expr& node) { return literal_text(node, 0); }

}  // namespace velmora::format
