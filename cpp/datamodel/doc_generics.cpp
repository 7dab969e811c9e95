#include "datamodel/doc_generics.hpp"

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

const std::vector<std::string>& generic_var_names() {
    static const std::vector<std::string> names{"T", "U", "V", "W"};
    return names;
}

template <>
const EnumInfo& enum_info<DocGenericTypeFamily>() {
    static const EnumInfo info{"DocGenericTypeFamily", {"NUMERIC", "COMPARABLE", "ANY", "CUSTOM"}};
    return info;
}

const std::string& family_value(DocGenericTypeFamily family) {
    static const std::vector<std::string> values{"numeric", "comparable", "any", "custom"};
    return values[static_cast<size_t>(family)];
}

std::optional<std::string> family_description(DocGenericTypeFamily family) {
    switch (family) {
        case DocGenericTypeFamily::NUMERIC: return "Any numeric type";
        case DocGenericTypeFamily::COMPARABLE: return "Any comparable type that supports ordering";
        case DocGenericTypeFamily::ANY: return "Any type";
        case DocGenericTypeFamily::CUSTOM: break;
    }
    return std::nullopt;
}

DocGenericTypePtr DocGenericType::make(Value name, Value family, Value custom_types, Value description) {
    kinds::text("DocGenericType", "name", name);
    kinds::member<DocGenericTypeFamily>("DocGenericType", "family", family);
    kinds::tuple("DocGenericType", "custom_types", custom_types);
    kinds::optional_text("DocGenericType", "description", description);
    return DocGenericTypePtr(new DocGenericType(
        {std::move(name), std::move(family), std::move(custom_types), std::move(description)}));
}

DocGenericTypePtr DocGenericType::of(std::string name, DocGenericTypeFamily family,
                                     std::vector<DataTypeEnum> custom_types,
                                     std::optional<std::string> description) {
    Value types = Value::tuple();
    for (DataTypeEnum t : custom_types) types.items().push_back(enum_value(t));
    return make(Value(std::move(name)), enum_value(family), types,
                description ? Value(*description) : Value());
}

const std::vector<std::string>& DocGenericType::field_names() const {
    static const std::vector<std::string> names{"name", "family", "custom_types", "description"};
    return names;
}

std::string DocGenericType::display() const {
    if (description().is_text() && !description().as_str().empty()) return description().as_str();
    if (family() != DocGenericTypeFamily::CUSTOM) return *family_description(family());
    std::string out = "Custom types: ";
    bool first = true;
    for (const auto& type : custom_types().items()) {
        if (!kinds::is_member<DataTypeEnum>(type))
            throw TypeError("custom_types must hold DataTypeEnum members, not " + type.type_name());
        if (!first) out += " | ";
        out += type.as_enum().name();
        first = false;
    }
    return out;
}

bool DocGenericType::get_attr(std::string_view name, Value& out) const {
    if (name == "display") {
        auto self = std::static_pointer_cast<const DocGenericType>(shared_from_this());
        out = Value(std::make_shared<Callable>("display", [self](const ValueList&, const Dict&) {
            return Value(self->display());
        }));
        return true;
    }
    return DocRecord::get_attr(name, out);
}

Value DocGenericType::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    if (name == "display" && args.empty() && kwargs.empty()) return Value(display());
    return DocRecord::call_method(name, args, kwargs);
}

std::string DocGenericType::field_repr(size_t index) const {
    if (index == 1) return "<DocGenericTypeFamily." + field(1).as_enum().name() + ": " +
                           py_repr_string(family_value(family())) + ">";
    return DocRecord::field_repr(index);
}

}  // namespace velmora
