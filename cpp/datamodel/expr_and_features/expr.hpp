// The expression nodes that feature parameters are made of. Every node has a
// kind, a value and an optional type:
//   IdentifierExpr  value = the name of the feature it refers to
//   LiteralExpr     value = a number, text, boolean, a Type (TYPE literal),
//                   a Feature (feature literal), ...
//   ArrayExpr       value = the list of element expressions, shared: the list
//                   that get_inner_exprs gives is the node's own
//   EmptyExpr       an omitted argument or name; no value
// Nodes are mutable (set_type, stylistic details, appended elements) and
// shared by reference; clone them through deep_copy_value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/deep_copy.hpp"
#include "datamodel/types.hpp"
#include "shared/enums.hpp"
#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

class Feature;
class LocalFeatures;
class Expr;
using ExprPtr = std::shared_ptr<Expr>;
using FeaturePtr = std::shared_ptr<Feature>;

class Expr : public Object, public DeepCopyable {
public:
    virtual ExpressionTypeEnum kind() const = 0;

    const Value& value() const { return value_; }
    const TypePtr& type() const { return type_; }
    // Formatting hints of the written form (quote style, literal text); a dict or None.
    Value stylistic_details;

    bool is_identifier() const { return kind() == ExpressionTypeEnum::IDENTIFIER; }
    bool is_literal() const { return kind() == ExpressionTypeEnum::LITERAL; }
    bool is_array() const { return kind() == ExpressionTypeEnum::ARRAY; }
    bool is_row() const { return kind() == ExpressionTypeEnum::ROW; }
    bool is_empty() const { return kind() == ExpressionTypeEnum::EMPTY; }
    bool is_not_empty() const { return !is_empty(); }

    // An identifier's name, a literal's value (a Feature for a feature
    // literal, a Type for a type literal), an array's element list, None.
    Value get_value() const;
    std::string get_value_identifier() const;
    // The value as text: a text unchanged, an identifier's name, a number or
    // boolean in its printed form.
    std::string get_value_str() const;
    // An integer value, or a text of decimal digits.
    int64_t get_value_int() const;
    // A boolean value, or the text true/false in any letter case.
    bool get_value_bool() const;
    // The type a TYPE literal holds.
    TypePtr get_value_type() const;
    // The feature a feature literal holds; a literal or identifier naming a
    // feature is looked up in `local_features` when one is given.
    FeaturePtr get_value_feature(const LocalFeatures* local_features = nullptr) const;
    // The name a feature literal holds (its feature's name, or the text), or
    // an identifier's name.
    std::string get_value_feature_name() const;
    // An array's own element list (appends extend the array); a new empty
    // list for the empty expression.
    Value get_inner_exprs(const LocalFeatures* local_features = nullptr) const;
    // The elements' values: names for identifiers and feature literals, the
    // value of other literals, None for empty elements, nested lists for arrays.
    Value get_inner_values(const LocalFeatures* local_features = nullptr) const;
    // The type the node reports: an identifier's is its feature's when the
    // container holds it; without a type, UNKNOWN (EMPTY for the empty node).
    TypePtr get_type(const LocalFeatures* local_features = nullptr) const;
    void set_type(TypePtr type) { type_ = std::move(type); }

    // {"kind", "value", "type"} as plain data: types as their Olvex text,
    // elements and features as their own dicts.
    Value to_dict() const;
    // to_dict as the engine's JSON text (sorted keys, so deterministic).
    std::string to_json() const;

    static constexpr std::string_view arg_label = "an Expr";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

protected:
    Expr(Value value, TypePtr type) : value_(std::move(value)), type_(std::move(type)) {}
    // Copies the common fields into a fresh node of the same class.
    void copy_common_into(Expr& target, DeepCopyMemo& memo) const;
    Value value_;
    TypePtr type_;
};

class IdentifierExpr : public Expr {
public:
    explicit IdentifierExpr(std::string name, TypePtr type = nullptr) : Expr(Value(std::move(name)), std::move(type)) {}
    ExpressionTypeEnum kind() const override { return ExpressionTypeEnum::IDENTIFIER; }
    const std::string& name() const { return value_.as_str(); }
    std::string type_name() const override { return "IdentifierExpr"; }
    Value deep_copy(DeepCopyMemo& memo) const override;
};

class LiteralExpr : public Expr {
public:
    LiteralExpr(Value value, TypePtr type) : Expr(std::move(value), std::move(type)) {}
    ExpressionTypeEnum kind() const override { return ExpressionTypeEnum::LITERAL; }
    std::string type_name() const override { return "LiteralExpr"; }
    Value deep_copy(DeepCopyMemo& memo) const override;
};

class ArrayExpr : public Expr {
public:
    // `elements` must be a list or tuple of expressions; it is kept (a tuple
    // is turned into a list).
    explicit ArrayExpr(Value elements = Value::list(), TypePtr type = nullptr);
    ExpressionTypeEnum kind() const override { return ExpressionTypeEnum::ARRAY; }
    ValueList& elements() const { return value_.items(); }
    std::string type_name() const override { return "ArrayExpr"; }
    Value deep_copy(DeepCopyMemo& memo) const override;
};

class EmptyExpr : public Expr {
public:
    explicit EmptyExpr(TypePtr type = nullptr) : Expr(Value(), std::move(type)) {}
    ExpressionTypeEnum kind() const override { return ExpressionTypeEnum::EMPTY; }
    std::string type_name() const override { return "EmptyExpr"; }
    Value deep_copy(DeepCopyMemo& memo) const override;
};

// Both null, or equal types.
inline bool types_equal(const TypePtr& a, const TypePtr& b) { return a == b || (a && b && *a == *b); }

// A value as plain data for to_dict: expressions and features as their own
// dicts, types as their Olvex text, lists, tuples and dicts element by element.
Value plain_model_value(const Value& v);

// The expression a value holds, or null.
ExprPtr expr_of_value(const Value& v);
// The same, borrowed: valid while the value holds it, and no count taken.
Expr* expr_in_value(const Value& v);
// The expression a value holds; a TypeError naming `what` otherwise.
ExprPtr require_expr(const Value& v, std::string_view what);

}  // namespace velmora
