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

// A map field of a feature. Most features hold the same few entries, or
// none, in these maps, and copies of a feature rarely change them: a copy
// shares the map with its original until either is about to change it, and
// an empty map is one for all features until one is written. Reading goes
// through the const accessors; changing in place only through own(), which
// first gives the field a map of its own, as does handing the map to a
// holder that may change it (the host's live view). Only a map the field
// alone holds, of plain data, is shared by a copy.
class FeatureMap {
public:
    // An empty map (nothing allocated).
    FeatureMap();
    // None.
    FeatureMap(std::nullptr_t) {}
    // The map itself (null: None), as any other holder of it sees it.
    FeatureMap(std::shared_ptr<Dict> map) : map_(std::move(map)) {}
    FeatureMap& operator=(std::shared_ptr<Dict> map) {
        map_ = std::move(map);
        shared_ = false;
        return *this;
    }
    FeatureMap& operator=(std::nullptr_t) { return *this = std::shared_ptr<Dict>(); }
    // Two fields holding one map, as the host makes them by assigning one
    // feature's map to another: the map is theirs to change, and a copy
    // copies it once for both.
    FeatureMap(const FeatureMap& other);
    FeatureMap& operator=(const FeatureMap& other);
    FeatureMap(FeatureMap&& other) noexcept = default;
    FeatureMap& operator=(FeatureMap&& other) noexcept = default;

    // False for None.
    explicit operator bool() const { return map_ != nullptr; }
    const Dict* operator->() const { return map_.get(); }
    const Dict& operator*() const { return *map_; }
    // The map, to read or to compare by identity: changing it through this
    // pointer may change other features' maps too.
    const std::shared_ptr<Dict>& peek() const { return map_; }
    // The map as a value (None for None), to read.
    Value value() const { return map_ ? Value(map_) : Value(); }
    // The field's own map, to change in place; null for None.
    Dict* own();
    // The map for a holder that may change it, as a value (None for None):
    // the field's own map.
    Value handed_out() const;
    // What a deep copy of the feature holds in this field.
    FeatureMap copied(DeepCopyMemo& memo) const;

private:
    // Gives the field a map of its own, when it may share one.
    void detach() const;
    mutable std::shared_ptr<Dict> map_;
    // The map may be another feature's too (a copy's, or every feature's
    // empty map): own() copies it first.
    mutable bool shared_ = false;
};

// The host and the templates read a map field as the map itself, a live
// view they may change: the field's own map, handed out.
template <>
struct Codec<FeatureMap> {
    static std::string expected() { return Codec<std::shared_ptr<Dict>>::expected(); }
    static FeatureMap from(const Value& v, const ArgSite& site) {
        return FeatureMap(Codec<std::shared_ptr<Dict>>::from(v, site));
    }
    static Value to(const FeatureMap& map) { return map.handed_out(); }
};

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
    FeatureMap meta;                 // positions of the definition
    FeatureMap properties;
    FeatureMap computed_properties;
    Value unnamed_dependencies = Value::dict();  // name -> Feature; not checked here
    FeatureMap dependencies = nullptr;  // name -> depth (1 = direct)
    std::optional<std::string> formula;
    std::optional<StylisticFormEnum> stylistic_form;
    FeatureMap stylistic_details;
    std::optional<ChainingOperatorEnum> chaining_operator;
    std::optional<QueryClauseEnum> query_clause;
    std::optional<int64_t> declaration_order;
    // Not a field (never stored, printed or compared): the SQL of the nested
    // request that typed the feature (the transforms over a query), as that
    // request handed it back, for the feature's own template to embed.
    std::optional<std::string> nested_query_sql;

    // A field as an engine value.
    Value get_field(std::string_view field) const;
    // A field as get_field() gives it, but a FeatureMap read in place: not
    // handed out for changing.
    Value field_for_reading(const Member& m) const;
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
