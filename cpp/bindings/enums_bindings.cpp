// The vocabulary's enumerations as seen from the interpreter: the member
// tables the host classes are built from, the link that makes members cross
// in both directions, and the rules that some enumerations carry.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/data_types.hpp"
#include "shared/enum_from_string.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/feature_status.hpp"
#include "shared/function_category.hpp"
#include "shared/dialect.hpp"

namespace velmora::bindings {
namespace {

// Looks up one engine table by name. An unknown name raises KeyError carrying that name, which the
// module's exception translator turns into the interpreter's KeyError. The result is a reference
// and not a copy, because register_enum_class below is given its address.
const EnumInfo& table_named(const std::string& name) {
    const EnumInfo* info = find_enum_info(name);
    if (!info) throw KeyError(name);
    return *info;
}

// Turns engine members into a host list one by one through enum_value, keeping order and
// duplicates. An empty vector gives an empty list, not None.
template <class E>
Value member_list(const std::vector<E>& members) {
    Value out = Value::list();
    for (E e : members) out.items().push_back(enum_value(e));
    return out;
}

// Resolves text to a member of `cls` by one of two routes. A class linked through
// register_enum_class is resolved against its engine table, and from_value turns the result into
// the host object. Another class gets a temporary table built from its own `__name__` and
// `_member_names_`. The text is converted first, so a bad `enum_str` is reported before the class
// is examined.
py::object from_string(py::handle cls, const Value& enum_str) {
    std::string text = arg<std::string>(enum_str, "enum_str");
    if (const EnumInfo* info = registered_enum_info(cls)) return from_value(Value(enum_from_string(*info, text)));
    // An enumeration without an engine table: the form is read here, the
    // member is looked up by the class itself.
    EnumInfo members{py::str(cls.attr("__name__")), cls.attr("_member_names_").cast<std::vector<std::string>>()};
    // Square brackets on an enumeration class look up by member name, not by value: with a member
    // RED = 1, "RED" finds it and 1 does not. The string therefore has to be the exact member name
    // that enum_member_name_from_string returns.
    return cls[py::str(enum_member_name_from_string(members, text))];
}

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ m = submodule(shared, "enums");

    m.def("enum_names", [] {
        std::vector<std::string> names;
        for (const EnumInfo* info : all_enum_infos()) names.push_back(info->name);
        return names;
    }, "Names of the vocabulary's enumerations, in definition order.");
    // The lambda's deduced return type is a value, so the member vector is copied and the host
    // gets its own list. Changing that list leaves the engine table as it was.
    m.def("enum_member_names", [](const std::string& name) { return table_named(name).members; },
          py::arg("enum_name"), "Member names of one enumeration, in order.");
    // The class is matched by its `__name__` alone, so a host class has to be spelled exactly like
    // its engine table. The table is looked up before the link is made, so an unmatched name
    // raises KeyError and links nothing.
    m.def("register_enum_class", [](py::handle cls) {
        register_enum_class(cls, &table_named(py::str(cls.attr("__name__"))));
    }, py::arg("cls"), "Links an enumeration class to the engine table of the same name.");
    m.def("enum_from_string", &from_string, py::arg("cls"), py::arg("enum_str"));

    m.def("display_name", [](const Value& type_) { return display_name(arg<ExactMember<DataTypeEnum>>(type_, "type_")); },
          py::arg("type_"));
    m.def("subset", [](const Value& name) { return member_list(data_type_subset(arg<std::string>(name, "name"))); },
          py::arg("name"));
    // Builds a new dict on each call, with the scalar member as key and its list member as value.
    // Both sides go through enum_value, so the host sees members and not bare strings or numbers.
    m.def("all_types_to_typelists", [] {
        Value out = Value::dict();
        for (const auto& [scalar, list] : all_types_to_typelists()) out.as_dict().set(enum_value(scalar), enum_value(list));
        return out;
    });
    m.def("type_to_typelist",
          [](const Value& type_) { return enum_value(type_to_typelist(arg<ExactMember<DataTypeEnum>>(type_, "type_"))); },
          py::arg("type_"));
    m.def("typelist_to_type",
          [](const Value& type_) { return enum_value(typelist_to_type(arg<ExactMember<DataTypeEnum>>(type_, "type_"))); },
          py::arg("type_"));

    // The keyword the host uses is `status`, while the label handed to arg is "self". The two
    // strings are independent: renaming one does not rename the other. The same holds for the
    // first argument of the other bindings below.
    m.def("is_greater_than", [](const Value& status, const Value& other_status) {
        return is_greater_than(arg<ExactMember<FeatureStatusEnum>>(status, "self"),
                               arg<ExactMember<FeatureStatusEnum>>(other_status, "other_status"));
    }, py::arg("status"), py::arg("other_status"));
    m.def("is_mutable", [](const Value& status) { return is_mutable(arg<ExactMember<FeatureStatusEnum>>(status, "self")); },
          py::arg("status"));
    m.def("is_transition_allowed", [](const Value& status, const Value& new_status) {
        return is_transition_allowed(arg<ExactMember<FeatureStatusEnum>>(status, "self"),
                                     arg<ExactMember<FeatureStatusEnum>>(new_status, "new_status"));
    }, py::arg("status"), py::arg("new_status"));
    m.def("required_fields",
          [](const Value& status) { return required_fields(arg<ExactMember<FeatureStatusEnum>>(status, "self")); },
          py::arg("status"));

    m.def("category_name",
          [](const Value& category) { return category_name(arg<ExactMember<FunctionCategoryEnum>>(category, "self")); },
          py::arg("category"));
    m.def("subcategory_name",
          [](const Value& category) { return subcategory_name(arg<ExactMember<FunctionCategoryEnum>>(category, "self")); },
          py::arg("category"));

    m.def("get_sqlglot_name",
          [](const Value& language) { return get_sqlglot_name(arg<ExactMember<LanguageEnum>>(language, "self")); },
          py::arg("language"));
}

}  // namespace

// The bind function above sits in an unnamed namespace, so each bindings source can have its own
// without clashing at link time. This wrapper is the name visible from outside.
void bind_enums(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
