// A feature definition: a named call of a library function whose arguments
// are expression trees, plus what the engine derives for it (type,
// signature, restrictions, dependencies, ...). Fields are mutable in place
// (type inference and the rewrites change them); each write through
// set_field is checked as the constructor checks it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"

namespace velmora {

class Feature : public Object, public DeepCopyable {
public:
    // The fields in declaration order; the stored form of a feature follows it.
    static const std::vector<std::string>& field_names();

    // A feature with every other field at its default. Without an explicit id
    // the id is the one of the name (feature_id_for_name).
    Feature(std::string name, std::string function);
    // Keyword construction: `fields` maps field names to values. `name` and
    // `function` are required; a value of the wrong kind or an unknown field
    // is a TypeError.
    static FeaturePtr from_fields(const Dict& fields);

    std::string name;
    std::string function;
    Value params = Value::dict();  // parameter name -> Expr, in order
    TypePtr feature_type;          // null until inferred
    Value signature;               // text or None
    Value restrictions = Value::list();  // RestrictionEnum members
    FeatureStatusEnum status = FeatureStatusEnum::DEV;
    Value description;                       // text or None
    Value id;                                // canonical UUID text or None
    Value meta = Value::dict();              // dict or None: positions of the definition
    Value properties = Value::dict();        // dict or None
    Value computed_properties = Value::dict();  // dict or None
    Value unnamed_dependencies = Value::dict();  // name -> Feature; not checked here
    Value dependencies;                      // name -> depth (1 = direct), or None
    Value formula;                           // text or None
    Value stylistic_form;                    // StylisticFormEnum member or None
    Value stylistic_details = Value::dict();  // dict or None
    Value chaining_operator;                 // ChainingOperatorEnum member or None
    Value query_clause;                      // QueryClauseEnum member or None
    Value declaration_order;                 // integer or None

    Value get_field(std::string_view field) const;
    // Checks and converts the value as the constructor does.
    void set_field(std::string_view field, const Value& value);

    // The parameter expression, or null.
    ExprPtr param(std::string_view param_name) const;
    // A feature that stands for nothing (function EMPTY).
    bool is_empty() const { return function == "EMPTY"; }
    // The fields as plain data, in declaration order.
    Value to_dict() const;
    // A copy sharing the field values (containers included), with the fields
    // of `update` replaced.
    FeaturePtr model_copy(const Dict& update) const;

    std::string type_name() const override { return "Feature"; }
    std::string repr() const override;
    bool get_attr(std::string_view name, Value& out) const override;
    Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs) override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
    Value deep_copy(DeepCopyMemo& memo) const override;
};

// The feature a value holds, or null.
FeaturePtr feature_of_value(const Value& v);

// Builds a feature from the keyword fields of a definition. An invalid
// definition (missing or empty name or function, a field of the wrong kind,
// an unknown field) is the user error "INVALID-FEATURE-DEFINITION".
FeaturePtr create_feature_or_raise(const Dict& fields);

}  // namespace velmora
