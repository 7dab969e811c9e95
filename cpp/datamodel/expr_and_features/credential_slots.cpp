/*
 * Finds the credential texts among a feature's parameters and reports each to a callback. A
 * parameter is either a text literal, tested directly, or an identifier naming a ROW, whose fields
 * are then tested one by one. Both routes end in the same test, which looks at the name first and
 * at the text second. Other expressions are passed over.
 */
#include "datamodel/expr_and_features/credential_slots.hpp"

#include "datamodel/expr_and_features/expr.hpp"
#include "shared/credentials.hpp"

namespace velmora {

namespace {

ExprPtr expr_of(const Value& value) {
    return std::dynamic_pointer_cast<Expr>(value.is_object() ? value.as_object() : nullptr);
}

// Null for a missing, non-literal, non-string or empty value. The pointer refers to the
// expression's own text, so something must keep that expression alive.
const std::string* text_literal(const ExprPtr& expr) {
    if (!expr || !expr->is_literal() || !expr->value().is_str() || expr->value().as_str().empty()) return nullptr;
    return &expr->value().as_str();
}

// The unnamed ROW a parameter names, or none.
FeaturePtr named_row(const Feature& feature, const ExprPtr& expr, const LocalFeatures* features) {
    // The container is searched first and the feature's own unnamed dependencies only when that
    // finds nothing. A feature found with another function counts as no row.
    if (!expr || !expr->is_identifier()) return nullptr;
    const std::string name = expr->get_value_identifier();
    FeaturePtr row = features ? features->get(name) : nullptr;
    if (!row && feature.unnamed_dependencies.is_dict())
        row = feature_of_value(feature.unnamed_dependencies.as_dict().get_or(Value(name)));
    return row && row->function == "ROW_CONSTRUCTOR" ? row : nullptr;
}

}  // namespace

bool may_hold_credential_params(const std::string& function) {
    return function == "SOURCE_REDIS" || function == "SOURCE_HTTP" || function == "SOURCE_JDBC" ||
           function == "EXTERNAL_HTTP";
}

// The slot handed to the callback holds references, some to locals of this walk, so a callback
// must copy whatever it keeps.
void for_each_credential_slot(const Feature& feature, const LocalFeatures* features,
                              const std::function<void(const CredentialSlot&)>& fn) {
    if (!feature.params || !may_hold_credential_params(feature.function)) return;
    static const std::string none;
    auto visit = [&](const std::string& parameter, const std::string& field, const std::string& name,
                     const std::string& text) {
        // A telling name marks the whole text as secret. Otherwise the text is reported only if
        // masking changes it, and whole is false because the credential may be just a part, such
        // as the password within an address.
        const bool whole = is_credential_property(name);
        if (whole || mask_credentials_in_text(text) != text) fn({feature.name, parameter, field, text, whole});
    };
    for (const auto& [key, param] : feature.params->items()) {
        if (!key.is_text()) continue;
        const ExprPtr expr = expr_of(param);
        if (const std::string* text = text_literal(expr)) {
            visit(key.as_str(), none, key.as_str(), *text);
            continue;
        }
        const FeaturePtr row = named_row(feature, expr, features);
        if (!row) continue;
        const ExprPtr fields = row->param("fields"), values = row->param("expressions");
        if (!fields || !values) continue;
        // These locals keep the expressions alive while the loop uses pointers into their texts.
        const Value field_items = fields->get_inner_exprs(features), value_items = values->get_inner_exprs(features);
        if (!field_items.is_sequence() || !value_items.is_sequence()) continue;
        // Names and values pair by position up to the shorter list: three fields with two values
        // give two pairs. A pair with a non-literal name or value is skipped without shifting the
        // rest.
        for (size_t i = 0; i < field_items.items().size() && i < value_items.items().size(); ++i) {
            const ExprPtr field = expr_of(field_items.items()[i]);
            const std::string* text = text_literal(expr_of(value_items.items()[i]));
            if (field && field->is_literal() && field->value().is_str() && text)
                visit(key.as_str(), field->value().as_str(), field->value().as_str(), *text);
        }
    }
}

}  // namespace velmora
