/*
 * Holds the type variables of documented signatures and turns each into a description. The typed
 * entry point wraps its arguments as engine values and passes them to make, so both ways of
 * building a record go through the same kind checks. The tables of family names and values are
 * tied to the enumeration by position, and display falls back from the record's own text to them.
 */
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
    // The names stand in the order of the enumerators, because make casts a member's index
    // straight to DocGenericTypeFamily.
    static const EnumInfo info{"DocGenericTypeFamily", {"NUMERIC", "COMPARABLE", "ANY", "CUSTOM"}};
    return info;
}

const std::string& family_value(DocGenericTypeFamily family) {
    // Indexed by the enumerator's number, so the order must match the declaration: COMPARABLE is 1
    // and gives "comparable".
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

// The checks run in parameter order before anything is built, so the first wrong argument is the
// one reported. Only the kind of custom_types is checked: CUSTOM with an empty tuple is accepted,
// and so are types given with another family.
DocGenericTypePtr DocGenericType::make(Value name, Value family, Value custom_types, Value description) {
    kinds::text("DocGenericType", "name", name);
    kinds::member<DocGenericTypeFamily>("DocGenericType", "family", family);
    kinds::tuple("DocGenericType", "custom_types", custom_types);
    kinds::optional_text("DocGenericType", "description", description);
    DocGenericTypePtr g(new DocGenericType());
    g->name_ = name.as_str();
    // The cast relies on the member check above, which rules out members of other enumerations.
    g->family_ = static_cast<DocGenericTypeFamily>(family.as_enum().index);
    g->custom_types_ = std::move(custom_types);
    if (!description.is_none()) g->description_ = description.as_str();
    return g;
}

DocGenericTypePtr DocGenericType::of(std::string name, DocGenericTypeFamily family,
                                     std::vector<DataTypeEnum> custom_types,
                                     std::optional<std::string> description) {
    Value types = Value::tuple();
    for (DataTypeEnum t : custom_types) types.items().push_back(enum_value(t));
    // A missing description travels as None and make leaves the field unset; an empty one is
    // stored as an empty text.
    return make(Value(std::move(name)), enum_value(family), types,
                description ? Value(*description) : Value());
}

const MemberTable& DocGenericType::member_table() {
    using G = DocGenericType;
    // The attribute order is the field order that printing, comparing and hashing follow.
    static const MemberTable table(MemberTableBuilder<G>("DocGenericType")
                                       .attribute("name", &G::name)
                                       .attribute("family", &G::family)
                                       .attribute("custom_types", &G::custom_types)
                                       .attribute("description", &G::description)
                                       .method("display", &G::display));
    return table;
}

std::string DocGenericType::display() const {
    if (description_ && !description_->empty()) return *description_;
    // The dereference relies on family_description returning a text for every family except
    // CUSTOM, which goes on to the list below.
    if (family() != DocGenericTypeFamily::CUSTOM) return *family_description(family());
    std::string out = "Custom types: ";
    bool first = true;
    // An empty tuple leaves the bare prefix "Custom types: ".
    for (const auto& type : custom_types().items()) {
        if (!kinds::is_member<DataTypeEnum>(type))
            throw TypeError("custom_types must hold DataTypeEnum members, not " + type.type_name());
        if (!first) out += " | ";
        out += type.as_enum().name();
        first = false;
    }
    return out;
}

// The family prints as the host prints the member, whose value is not its name.
std::string DocGenericType::field_repr(const Member& field, const Value& value) const {
    // Fields are told apart by address, which relies on the table handing out the same Member from
    // find as from its field list. The result for NUMERIC is <DocGenericTypeFamily.NUMERIC:
    // 'numeric'>.
    if (&field != member_table().find("family")) return DocRecord::field_repr(field, value);
    return "<DocGenericTypeFamily." + value.as_enum().name() + ": " + py_repr_string(family_value(family_)) + ">";
}

}  // namespace velmora
