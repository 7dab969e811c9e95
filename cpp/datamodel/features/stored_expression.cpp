/*
 * Converts expression trees to plain maps and back. expr_to_dict and dict_to_expr each call
 * themselves for array elements, so nesting of any depth follows the same rules. The two params
 * functions apply them to each entry of a parameter map, after param_names_checked has validated
 * the map and its names. Types travel as text, written by stored_type_text and read by
 * deserialize_type.
 */
#include "datamodel/features/stored_expression.hpp"

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

std::string class_text(const Value& v) { return "<class '" + v.type_name() + "'>"; }

const Value* entry(const Dict& d, const char* key) { return d.get(Value(key)); }

// Validates all names before the first expression is converted, so a bad key is reported ahead of
// any error in the expressions. The label in what only serves the message.
Value param_names_checked(const Value& params, const char* what) {
    if (params.is_none()) return Value::dict();
    if (!params.is_dict()) throw TypeError(std::string(what) + " must be a dict, not " + params.type_name());
    for (const auto& [k, v] : params.as_dict().items())
        if (!k.is_str()) throw TypeError("parameter names must be str, not " + k.type_name());
    return params;
}

}  // namespace

Value expr_to_dict(const Value& value) {
    ExprPtr expr = expr_of_value(value);
    if (!expr)
        throw ApplicationException("EXPR-MUST-BE-AN-EXPR",
                                   py_str(value) + " must be an Expr, not " + class_text(value) + ".");
    // Stays None for an untyped node, which later keeps the "type" key out of the map.
    Value type_text = expr->type() ? Value(stored_type_text(*expr->type())) : Value();
    Value stored;
    // A literal that is itself a type cannot be stored as a plain value, so the type's text is
    // stored instead. This test must precede the general literal branch, which would otherwise
    // take it.
    if (expr->is_literal() && expr->get_type()->is_type()) {
        stored = Value(stored_type_text(*expr->get_value_type()));
    } else if (expr->is_literal()) {
        stored = expr->get_value();
    } else if (expr->is_array()) {
        stored = Value::list();
        // For an array holding one untyped identifier x, stored becomes [{"kind": "IDENTIFIER",
        // "value": "x"}].
        for (const auto& item : expr->get_inner_exprs(nullptr).items()) stored.items().push_back(expr_to_dict(item));
    } else if (expr->is_identifier()) {
        stored = Value(expr->get_value_identifier());
    } else if (!expr->is_empty()) {
        // An empty node passes this test and leaves stored as None, so its map has no "value" key.
        // A kind that no branch covers is refused instead of being written incompletely.
        throw ApplicationException("EXPR-NOT-SUPPORTED-FOR-SERIALIZATION",
                                   "Expr = " + expr->str() + " not supported for serialization");
    }
    Value out = make_dict({{"kind", Value(enum_value(expr->kind()).as_str())}});
    if (!type_text.is_none()) out.as_dict().set(Value("type"), type_text);
    if (!stored.is_none()) out.as_dict().set(Value("value"), stored);
    return out;
}

ExprPtr dict_to_expr(const Value& expr_as_dict) {
    if (!expr_as_dict.is_dict())
        throw TypeError("expr_as_dict must be a dict, not " + expr_as_dict.type_name());
    const Dict& d = expr_as_dict.as_dict();
    const Value* kind = entry(d, "kind");
    const Value* value = entry(d, "value");
    const bool is_empty_kind = kind && *kind == Value("EMPTY");
    // From here on, value is non-null for each kind except "EMPTY", which returns next. The
    // branches below rely on that when they dereference it without a test.
    if (!kind || (!value && !is_empty_kind))
        throw ApplicationException("EXPR-NOT-SUPPORTED", "Expr = " + py_str(expr_as_dict) + " not supported");
    if (is_empty_kind) return std::make_shared<EmptyExpr>();
    if (*kind == Value("IDENTIFIER")) {
        if (!value->is_text()) throw TypeError("an identifier's value must be a str, not " + value->type_name());
        return std::make_shared<IdentifierExpr>(value->as_str());
    }
    if (*kind == Value("LITERAL")) {
        const Value* type_text = entry(d, "type");
        // A literal needs its type to be rebuilt, so a missing "type" key is a KeyError, while a
        // missing "value" was already reported as EXPR-NOT-SUPPORTED.
        if (!type_text) throw KeyError("'type'");
        if (!type_text->is_text()) throw TypeError("a literal's type must be a str, not " + type_text->type_name());
        Value literal = *value;
        // Mirrors the type-literal case of expr_to_dict: with type "TYPE" the value is a type's
        // text and is parsed back into a type. For other types the value is used as stored.
        if (type_text->as_str() == "TYPE") {
            if (!value->is_text()) throw TypeError("a type literal's value must be a str, not " + value->type_name());
            literal = type_value(deserialize_type(value->as_str()));
        }
        return std::make_shared<LiteralExpr>(literal, deserialize_type(type_text->as_str()));
    }
    if (*kind == Value("ARRAY")) {
        if (!value->is_list()) throw TypeError("an array's value must be a list, not " + value->type_name());
        Value elements = Value::list();
        // Any failing element throws out of the whole call, so an array is never returned with
        // elements left out.
        for (const auto& item : value->items()) elements.items().push_back(Value(dict_to_expr(item)));
        return std::make_shared<ArrayExpr>(elements);
    }
    throw ApplicationException("TYPE-NOT-SUPPORTED", "Expr = " + py_str(expr_as_dict) + " not supported");
}

Value params_expr_to_params_dict(const Value& params) {
    Value out = Value::dict();
    for (const auto& [name, expr] : param_names_checked(params, "params").as_dict().items())
        out.as_dict().set(name, expr_to_dict(expr));
    return out;
}

Value params_dict_to_params_expr(const Value& params) {
    Value out = Value::dict();
    for (const auto& [name, stored] : param_names_checked(params, "params").as_dict().items())
        out.as_dict().set(name, Value(dict_to_expr(stored)));
    return out;
}

}  // namespace velmora
