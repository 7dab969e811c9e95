// A feature definition: a named call of a library function whose arguments
// are expression trees, plus what the engine derives for it (type,
// signature, restrictions, dependencies, ...). Fields are mutable in place
// (type inference and the rewrites change them); each write through
// set_field is checked as the constructor checks it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

    // The fields. A map that may be None is null when it is None.
    std::string name;
    std::string function;
    std::shared_ptr<Dict> params = std::make_shared<Dict>();  // parameter name -> Expr, in order; never null
    TypePtr feature_type;                                     // null until inferred
    std::optional<std::string> signature;
    std::vector<RestrictionEnum> restrictions;
    FeatureStatusEnum status = FeatureStatusEnum::DEV;
    std::optional<std::string> description;
    std::optional<std::string> id;                              // canonical UUID text
    std::shared_ptr<Dict> meta = std::make_shared<Dict>();      // positions of the definition
    std::shared_ptr<Dict> properties = std::make_shared<Dict>();
    std::shared_ptr<Dict> computed_properties = std::make_shared<Dict>();
    Value unnamed_dependencies = Value::dict();                 // name -> Feature; not checked here
    std::shared_ptr<Dict> dependencies;                         // name -> depth (1 = direct)
    std::optional<std::string> formula;
    std::optional<StylisticFormEnum> stylistic_form;
    std::shared_ptr<Dict> stylistic_details = std::make_shared<Dict>();
    std::optional<ChainingOperatorEnum> chaining_operator;
    std::optional<QueryClauseEnum> query_clause;
    std::optional<int64_t> declaration_order;
    // Not a field (never stored, printed or compared): the SQL of the nested
    // request that typed the feature (the transforms over a query), as that
    // request handed it back, for the feature's own template to embed.
    std::optional<std::string> nested_query_sql;

    // A field as an engine value.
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

    // Only a Feature's own members can make one: the tag of the copy that
    // deep_copy fills.
    class PlainFieldsTag {
        friend class Feature;
        PlainFieldsTag() = default;
    };
    // A copy of the fields that hold no map, every map field left null.
    Feature(const Feature& other, PlainFieldsTag);

    static constexpr std::string_view arg_label = "a Feature";
    // The fields are the table's attributes, in declaration order.
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "Feature"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
    Value deep_copy(DeepCopyMemo& memo) const override;
};

// The feature a value holds, or null.
FeaturePtr feature_of_value(const Value& v);
// The same, borrowed: valid while the value holds it, and no count taken.
Feature* feature_in_value(const Value& v);

// Builds a feature from the keyword fields of a definition. An invalid
// definition (missing or empty name or function, a field of the wrong kind,
// an unknown field) is the user error "INVALID-FEATURE-DEFINITION".
FeaturePtr create_feature_or_raise(const Dict& fields);

}  // namespace velmora
