/*
 * Builds expression nodes from plain C++ values and turns feature names into an array of
 * identifiers and back. Literal makers pair the value with the type of a fixed family, except
 * Literal, which takes its type from the caller. The list makers call the single-node makers once
 * per name.
 */
#include "datamodel/expr_and_features/expression_factory.hpp"

#include "datamodel/expr_and_features/feature.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

ExprPtr Expression::Empty() { return std::make_shared<EmptyExpr>(); }

ExprPtr Expression::Identifier(const std::string& name) { return std::make_shared<IdentifierExpr>(name); }

// No names give an array without elements, not the empty expression.
ExprPtr Expression::IdentifierList(const std::vector<std::string>& names) {
    Value elements = Value::list();
    for (const auto& n : names) elements.items().push_back(Value(Identifier(n)));
    return std::make_shared<ArrayExpr>(elements);
}

// A full Type is used as given; only when there is none is type_ read as a family and turned into
// a type. The value is not compared with the type.
ExprPtr Expression::Literal(const Value& value, const Value& type_) {
    if (TypePtr t = type_from_value(type_)) return std::make_shared<LiteralExpr>(value, t);
    auto family = enum_from_value<DataTypeEnum>(type_);
    if (!family) throw TypeError("Literal type_ must be a DataTypeEnum member or a Type, not " + py_repr(type_));
    return std::make_shared<LiteralExpr>(value, type_family_to_type(*family));
}

// The type is the node's value, while the node's own type is TYPE: get_value_type gives back
// `type`, get_type does not.
ExprPtr Expression::LiteralType(const TypePtr& type) {
    if (!type) throw TypeError("LiteralType needs a Type");
    return std::make_shared<LiteralExpr>(type_value(type), type_family_to_type(DataTypeEnum::TYPE));
}

ExprPtr Expression::LiteralVarchar(const std::string& text) {
    return std::make_shared<LiteralExpr>(Value(text), type_family_to_type(DataTypeEnum::VARCHAR));
}

ExprPtr Expression::LiteralBigint(int64_t number) {
    return std::make_shared<LiteralExpr>(Value(number), type_family_to_type(DataTypeEnum::BIGINT));
}

// The feature is held, not its name, so get_value_feature needs no container, and
// get_value_feature_name follows a later rename.
ExprPtr Expression::LiteralFeature(const FeaturePtr& feature) {
    if (!feature) throw TypeError("LiteralFeature needs a Feature");
    return std::make_shared<LiteralExpr>(Value(feature), type_family_to_type(DataTypeEnum::FEATURE));
}

// The name is kept as text, so get_value_feature_name reads it from this literal as well.
ExprPtr Expression::LiteralField(const std::string& field_name) {
    return std::make_shared<LiteralExpr>(Value(field_name), type_family_to_type(DataTypeEnum::FIELD));
}

ExprPtr Expression::LiteralFieldList(const std::vector<std::string>& field_names) {
    Value elements = Value::list();
    for (const auto& n : field_names) elements.items().push_back(Value(LiteralField(n)));
    return std::make_shared<ArrayExpr>(elements);
}

ExprPtr feature_names_to_expr(const std::vector<std::string>& feature_names) {
    return Expression::IdentifierList(feature_names);
}

// Undoes feature_names_to_expr: an array of a and b gives {"a", "b"}. Duplicates are kept; an
// element that names no feature, such as a number, raises the getter's ApplicationException.
std::vector<std::string> expr_to_feature_names(const Expr& expr) {
    std::vector<std::string> out;
    for (const auto& item : expr.get_inner_exprs().items())
        out.push_back(require_expr(item, "an array element")->get_value_feature_name());
    return out;
}

}  // namespace velmora
