// The makers of the expression nodes the engine builds itself, and the
// conversions between a list of feature names and an array of identifiers.
#pragma once

#include <string>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"

namespace velmora {

struct Expression {
    static ExprPtr Empty();
    static ExprPtr Identifier(const std::string& name);
    // An array of identifiers, one per name, in order.
    static ExprPtr IdentifierList(const std::vector<std::string>& names);
    // A literal of `value` typed by `type_`: a DataTypeEnum member (or its
    // name) or a Type.
    static ExprPtr Literal(const Value& value, const Value& type_);
    // A TYPE literal holding `type`.
    static ExprPtr LiteralType(const TypePtr& type);
    static ExprPtr LiteralVarchar(const std::string& text);
    static ExprPtr LiteralBigint(int64_t number);
    // A FEATURE literal holding the feature itself.
    static ExprPtr LiteralFeature(const FeaturePtr& feature);
    // A FIELD literal naming a field.
    static ExprPtr LiteralField(const std::string& field_name);
    // An array of FIELD literals, one per name, in order.
    static ExprPtr LiteralFieldList(const std::vector<std::string>& field_names);
};

// The select-list form of names: an array of identifiers in order.
ExprPtr feature_names_to_expr(const std::vector<std::string>& feature_names);
// The names an array of identifiers (or feature literals) lists, in order;
// none for the empty expression.
std::vector<std::string> expr_to_feature_names(const Expr& expr);

}  // namespace velmora
