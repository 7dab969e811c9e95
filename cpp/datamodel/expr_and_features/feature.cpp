#include "datamodel/expr_and_features/feature.hpp"

#include <algorithm>
#include <functional>

#include "datamodel/call_args.hpp"
#include "datamodel/expr_and_features/feature_id.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

std::string text_field(const Value& v, std::string_view field) {
    if (!v.is_text()) throw TypeError("Feature." + std::string(field) + " must be a str, not " + v.type_name());
    return v.as_str();
}

Value optional_text_field(const Value& v, std::string_view field) {
    if (v.is_none()) return v;
    return Value(text_field(v, field));
}

Value optional_dict_field(const Value& v, std::string_view field) {
    if (!v.is_none() && !v.is_dict())
        throw TypeError("Feature." + std::string(field) + " must be a dict or None, not " + v.type_name());
    return v;
}

template <class E>
Value member_field(const Value& v, std::string_view field) {
    auto member = enum_from_value<E>(v);
    if (!member) {
        throw TypeError("Feature." + std::string(field) + " must be a " + enum_info<E>().name + " member, not " +
                        py_repr(v));
    }
    return enum_value(*member);
}

template <class E>
Value optional_member_field(const Value& v, std::string_view field) {
    return v.is_none() ? v : member_field<E>(v, field);
}

// A parameter's expression. A list of expressions stands for the array of
// them and None for an omitted argument, as definitions sometimes spell them.
Value param_expr(const Value& v, const std::string& param) {
    if (expr_of_value(v)) return v;
    if (v.is_none()) return Value(std::make_shared<EmptyExpr>());
    if (v.is_sequence()) {
        bool all_exprs = true;
        for (const auto& item : v.items()) all_exprs = all_exprs && expr_of_value(item) != nullptr;
        if (all_exprs) return Value(std::make_shared<ArrayExpr>(Value::list(v.items())));
    }
    throw TypeError("Feature.params['" + param + "'] must be an Expr, not " + v.type_name());
}

Value params_field(const Value& v) {
    if (!v.is_dict()) throw TypeError("Feature.params must be a dict, not " + v.type_name());
    Value out = Value::dict();
    for (const auto& [k, val] : v.as_dict().items()) {
        if (!k.is_text()) throw TypeError("Feature.params keys must be str, not " + k.type_name());
        out.as_dict().set(Value(k.as_str()), param_expr(val, k.as_str()));
    }
    return out;
}

Value restrictions_field(const Value& v) {
    if (!v.is_sequence()) throw TypeError("Feature.restrictions must be a list, not " + v.type_name());
    Value out = Value::list();
    for (const auto& item : v.items()) out.items().push_back(member_field<RestrictionEnum>(item, "restrictions"));
    return out;
}

}  // namespace

const std::vector<std::string>& Feature::field_names() {
    static const std::vector<std::string> names = {
        "name",       "function",          "params",        "feature_type",     "signature",
        "restrictions", "status",          "description",   "id",               "meta",
        "properties", "computed_properties", "unnamed_dependencies", "dependencies", "formula",
        "stylistic_form", "stylistic_details", "chaining_operator", "query_clause", "declaration_order"};
    return names;
}

Feature::Feature(std::string name_, std::string function_)
    : name(std::move(name_)), function(std::move(function_)), id(Value(feature_id_for_name(name))) {}

FeaturePtr Feature::from_fields(const Dict& fields) {
    for (const auto& [k, v] : fields.items()) {
        if (!k.is_text()) throw TypeError("Feature() field names must be str, not " + k.type_name());
        const auto& names = field_names();
        if (std::find(names.begin(), names.end(), k.as_str()) == names.end())
            throw TypeError("Feature() got an unexpected field '" + k.as_str() + "'");
    }
    for (const char* required : {"name", "function"})
        if (!fields.contains(Value(required)))
            throw TypeError(std::string("Feature() missing required field '") + required + "'");
    auto f = std::make_shared<Feature>(text_field(*fields.get(Value("name")), "name"),
                                       text_field(*fields.get(Value("function")), "function"));
    for (const auto& [k, v] : fields.items())
        if (k.as_str() != "name" && k.as_str() != "function") f->set_field(k.as_str(), v);
    return f;
}

Value Feature::get_field(std::string_view field) const {
    if (field == "name") return Value(name);
    if (field == "function") return Value(function);
    if (field == "params") return params;
    if (field == "feature_type") return type_value(feature_type);
    if (field == "signature") return signature;
    if (field == "restrictions") return restrictions;
    if (field == "status") return enum_value(status);
    if (field == "description") return description;
    if (field == "id") return id;
    if (field == "meta") return meta;
    if (field == "properties") return properties;
    if (field == "computed_properties") return computed_properties;
    if (field == "unnamed_dependencies") return unnamed_dependencies;
    if (field == "dependencies") return dependencies;
    if (field == "formula") return formula;
    if (field == "stylistic_form") return stylistic_form;
    if (field == "stylistic_details") return stylistic_details;
    if (field == "chaining_operator") return chaining_operator;
    if (field == "query_clause") return query_clause;
    if (field == "declaration_order") return declaration_order;
    throw AttributeError("'Feature' object has no field '" + std::string(field) + "'");
}

void Feature::set_field(std::string_view field, const Value& v) {
    if (field == "name") name = text_field(v, field);
    else if (field == "function") function = text_field(v, field);
    else if (field == "params") params = params_field(v);
    else if (field == "feature_type") {
        TypePtr t = type_from_value(v);
        if (!t && !v.is_none()) throw TypeError("Feature.feature_type must be a Type or None, not " + v.type_name());
        feature_type = t;
    } else if (field == "signature") signature = optional_text_field(v, field);
    else if (field == "restrictions") restrictions = restrictions_field(v);
    else if (field == "status") status = *enum_from_value<FeatureStatusEnum>(member_field<FeatureStatusEnum>(v, field));
    else if (field == "description") description = optional_text_field(v, field);
    else if (field == "id") id = v.is_none() ? v : Value(canonical_uuid(text_field(v, field)));
    else if (field == "meta") meta = optional_dict_field(v, field);
    else if (field == "properties") properties = optional_dict_field(v, field);
    else if (field == "computed_properties") computed_properties = optional_dict_field(v, field);
    else if (field == "unnamed_dependencies") unnamed_dependencies = v;
    else if (field == "dependencies") dependencies = optional_dict_field(v, field);
    else if (field == "formula") formula = optional_text_field(v, field);
    else if (field == "stylistic_form") stylistic_form = optional_member_field<StylisticFormEnum>(v, field);
    else if (field == "stylistic_details") stylistic_details = optional_dict_field(v, field);
    else if (field == "chaining_operator") chaining_operator = optional_member_field<ChainingOperatorEnum>(v, field);
    else if (field == "query_clause") query_clause = optional_member_field<QueryClauseEnum>(v, field);
    else if (field == "declaration_order") {
        if (!v.is_none() && !v.is_int())
            throw TypeError("Feature.declaration_order must be an int or None, not " + v.type_name());
        declaration_order = v;
    } else {
        throw AttributeError("'Feature' object has no field '" + std::string(field) + "'");
    }
}

ExprPtr Feature::param(std::string_view param_name) const {
    if (!params.is_dict()) return nullptr;
    const Value* v = params.as_dict().get(Value(std::string(param_name)));
    return v ? expr_of_value(*v) : nullptr;
}

Value Feature::to_dict() const {
    Value out = Value::dict();
    for (const auto& field : field_names()) out.as_dict().set(Value(field), plain_model_value(get_field(field)));
    return out;
}

FeaturePtr Feature::model_copy(const Dict& update) const {
    auto copy = std::make_shared<Feature>(*this);
    for (const auto& [k, v] : update.items()) copy->set_field(text_field(k, "model_copy update key"), v);
    return copy;
}

std::string Feature::repr() const {
    return "Feature(name=" + py_repr_string(name) + ", function=" + py_repr_string(function) +
           ", params=" + py_repr(params) + ", feature_type=" + (feature_type ? feature_type->repr() : "None") + ")";
}

bool Feature::get_attr(std::string_view field, Value& out) const {
    const auto& names = field_names();
    if (std::find(names.begin(), names.end(), field) == names.end()) return false;
    out = get_field(field);
    return true;
}

Value Feature::call_method(std::string_view method, const ValueList& args, const Dict& kwargs) {
    if (method == "to_dict") return CallArgs(method, args, kwargs, {}), to_dict();
    if (method == "is_empty") return CallArgs(method, args, kwargs, {}), Value(is_empty());
    if (method == "model_copy") {
        CallArgs a(method, args, kwargs, {"update"});
        Value update = a.get("update");
        if (update.is_none()) return Value(model_copy(Dict()));
        if (!update.is_dict()) throw TypeError("model_copy update must be a dict, not " + update.type_name());
        return Value(model_copy(update.as_dict()));
    }
    return Object::call_method(method, args, kwargs);
}

bool Feature::equals(const Object& other) const {
    auto* o = dynamic_cast<const Feature*>(&other);
    if (!o) return false;
    if (!types_equal(feature_type, o->feature_type)) return false;
    for (const auto& field : field_names())
        if (field != "feature_type" && !(get_field(field) == o->get_field(field))) return false;
    return true;
}

size_t Feature::hash() const { return std::hash<std::string>{}(name); }

Value Feature::deep_copy(DeepCopyMemo& memo) const {
    auto out = std::make_shared<Feature>(name, function);
    memo.copies.emplace(memo_identity(), Value(out));
    out->params = velmora::deep_copy(params, memo);
    out->feature_type = feature_type;
    out->signature = signature;
    out->restrictions = velmora::deep_copy(restrictions, memo);
    out->status = status;
    out->description = description;
    out->id = id;
    out->meta = velmora::deep_copy(meta, memo);
    out->properties = velmora::deep_copy(properties, memo);
    out->computed_properties = velmora::deep_copy(computed_properties, memo);
    out->unnamed_dependencies = velmora::deep_copy(unnamed_dependencies, memo);
    out->dependencies = velmora::deep_copy(dependencies, memo);
    out->formula = formula;
    out->stylistic_form = stylistic_form;
    out->stylistic_details = velmora::deep_copy(stylistic_details, memo);
    out->chaining_operator = chaining_operator;
    out->query_clause = query_clause;
    out->declaration_order = declaration_order;
    return Value(out);
}

FeaturePtr feature_of_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    return std::dynamic_pointer_cast<Feature>(v.as_object());
}

FeaturePtr create_feature_or_raise(const Dict& fields) {
    const Value name = fields.get_or(Value("name"));
    auto refuse = [&](const std::string& why) -> UserException {
        Value extensions = name.is_text() ? make_dict({{"feature_name", Value(name.as_str())}}) : Value();
        return UserException("INVALID-FEATURE-DEFINITION",
                             "Invalid definition of feature " + py_repr(name) + ": " + why, Value(), extensions);
    };
    if (!name.is_text() || name.as_str().empty()) throw refuse("the name must be a non-empty text");
    const Value function = fields.get_or(Value("function"));
    if (!function.is_text() || function.as_str().empty()) throw refuse("the function must be a non-empty text");
    try {
        return Feature::from_fields(fields);
    } catch (const TypeError& e) {
        throw refuse(e.what());
    } catch (const ValueError& e) {
        throw refuse(e.what());
    }
}

}  // namespace velmora
