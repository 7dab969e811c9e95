// Types as engine values: the fields templates read (`t.scale`, `t.fields`)
// and the methods they call (`t.is_row()`, `t.serialize(LanguageEnum.TRINO)`),
// with the host's argument conventions.
#include "datamodel/call_args.hpp"
#include "datamodel/types.hpp"
#include "shared/errors.hpp"

namespace velmora {

const std::unordered_map<std::string_view, TypePredicate>& type_predicates() {
    static const std::unordered_map<std::string_view, TypePredicate> table{
        {"is_array", &Type::is_array},
        {"is_array_of_rows", &Type::is_array_of_rows},
        {"is_bigint", &Type::is_bigint},
        {"is_boolean", &Type::is_boolean},
        {"is_date", &Type::is_date},
        {"is_decimal", &Type::is_decimal},
        {"is_double", &Type::is_double},
        {"is_empty", &Type::is_empty},
        {"is_feature", &Type::is_feature},
        {"is_field", &Type::is_field},
        {"is_float", &Type::is_float},
        {"is_index_multi", &Type::is_index_multi},
        {"is_index_unique", &Type::is_index_unique},
        {"is_int", &Type::is_int},
        {"is_interval", &Type::is_interval},
        {"is_json", &Type::is_json},
        {"is_keyword", &Type::is_keyword},
        {"is_numeric", &Type::is_numeric},
        {"is_query", &Type::is_query},
        {"is_row", &Type::is_row},
        {"is_scalar", &Type::is_scalar},
        {"is_scalar_extended", &Type::is_scalar_extended},
        {"is_scd", &Type::is_scd},
        {"is_smallint", &Type::is_smallint},
        {"is_timestamp", &Type::is_timestamp},
        {"is_tinyint", &Type::is_tinyint},
        {"is_type", &Type::is_type},
        {"is_unknown", &Type::is_unknown},
        {"is_unspecified", &Type::is_unspecified},
        {"is_varchar", &Type::is_varchar},
        {"is_xxxfloat", &Type::is_xxxfloat},
        {"is_xxxint", &Type::is_xxxint},
    };
    return table;
}

namespace {

bool is_other_method(std::string_view name) {
    return name == "serialize" || name == "get_family" || name == "get_array_inner_type" ||
           name == "get_array_inner_type_scalar" || name == "get_row_inner_type" || name == "get_entity" ||
           name == "equals_ignoring_entity";
}

Value optional_int(const std::optional<int64_t>& v) { return v ? Value(*v) : Value(); }
Value optional_text(const std::optional<std::string>& v) { return v ? Value(*v) : Value(); }

Value field_list(const RowFields& fields) {
    Value out = Value::list();
    for (const auto& f : fields) out.items().push_back(Value(std::const_pointer_cast<RowField>(f)));
    return out;
}

Value serialize_call(const Type& t, const ValueList& args, const Dict& kwargs) {
    CallArgs a("serialize", args, kwargs, {"language", "include_parameters", "depth"});
    Value language_arg = a.required("language");
    auto language = enum_from_value<LanguageEnum>(language_arg);
    if (!language) throw TypeError("serialize() language must be a LanguageEnum member, not " + language_arg.type_name());
    bool include_parameters = a.get("include_parameters", Value(true)).truthy();
    std::optional<int> depth;
    if (Value v = a.get("depth"); !v.is_none()) {
        if (!v.is_int()) throw TypeError("serialize() depth must be an int or None, not " + v.type_name());
        depth = static_cast<int>(v.as_int());
    }
    return Value(t.serialize(*language, include_parameters, depth));
}

}  // namespace

bool Type::get_attr(std::string_view name, Value& out) const {
    if (name == "stylistic_details") {
        out = stylistic_details_;
        return true;
    }
    switch (kind()) {
        case TypeKind::Scalar: {
            const auto& s = static_cast<const ScalarType&>(*this);
            if (name == "name") out = Value(s.name());
            else if (name == "entity") out = optional_text(s.entity());
            else if (name == "width") out = optional_int(s.width());
            else if (name == "scale") out = optional_int(s.scale());
            else if (name == "precision") out = optional_int(s.precision());
            else if (name == "with_time_zone") out = Value(s.with_time_zone());
            else break;
            return true;
        }
        case TypeKind::Array:
            if (name != "element_type") break;
            out = type_value(static_cast<const ArrayType&>(*this).element_type());
            return true;
        case TypeKind::Row:
            if (name != "fields") break;
            out = field_list(static_cast<const RowType&>(*this).fields());
            return true;
        case TypeKind::Index:
            if (name == "key_type") out = type_value(static_cast<const IndexType&>(*this).key_type());
            else if (name == "element_type") out = type_value(static_cast<const IndexType&>(*this).element_type());
            else break;
            return true;
    }
    if (type_predicates().count(name) || is_other_method(name)) {
        auto self = std::const_pointer_cast<Type>(ptr());
        std::string method(name);
        out = Value(std::make_shared<Callable>(method, [self, method](const ValueList& args, const Dict& kwargs) {
            return self->call_method(method, args, kwargs);
        }));
        return true;
    }
    return false;
}

Value Type::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    if (auto it = type_predicates().find(name); it != type_predicates().end()) {
        CallArgs(name, args, kwargs, {});
        return Value((this->*(it->second))());
    }
    if (name == "serialize") return serialize_call(*this, args, kwargs);
    if (name == "equals_ignoring_entity") {
        CallArgs a(name, args, kwargs, {"other"});
        TypePtr other = type_from_value(a.required("other"));
        return Value(other != nullptr && equals_ignoring_entity(*other));
    }
    if (is_other_method(name)) {
        CallArgs(name, args, kwargs, {});
        if (name == "get_family") return get_family_value();
        if (name == "get_array_inner_type") return type_value(get_array_inner_type());
        if (name == "get_array_inner_type_scalar") return type_value(get_array_inner_type_scalar());
        if (name == "get_row_inner_type") return field_list(get_row_inner_type());
        if (name == "get_entity") return optional_text(get_entity());
    }
    return Object::call_method(name, args, kwargs);
}

}  // namespace velmora
