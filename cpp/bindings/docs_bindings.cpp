// Documentation records of library functions, their examples and the display
// order of function categories, as `_core.function_docs`. The host modules
// under velmora._engine.datamodel.functions re-export these names.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/display_order.hpp"
#include "datamodel/doc_array_type.hpp"
#include "datamodel/doc_generics.hpp"
#include "datamodel/function_argument.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/function_examples.hpp"

namespace velmora::bindings {
namespace {

// Pickle finds a class again by its module and name, so these have to be host modules that export
// the classes and enumerations under the names given below.
constexpr const char* kMetadataModule = "velmora._engine.datamodel.functions.metadata";
constexpr const char* kExampleModule = "velmora._engine.datamodel.functions.example";

// A text enumeration of the interpreter whose members convert to and from the
// engine's members by name.
py::object make_text_enum(const EnumInfo& info, const std::vector<std::string>& values, const char* module) {
    // Member i is paired with values[i], so values must be in the order of info.members and at
    // least as long. The texts must also differ: the interpreter's Enum turns a second member with
    // an equal value into an alias of the first.
    py::list members;
    for (size_t i = 0; i < info.members.size(); ++i) members.append(py::make_tuple(info.members[i], values[i]));
    // The functional form of Enum takes the name and the (member, value) pairs. With str as the
    // mixed-in type each member is also a text, so it compares equal to its value.
    py::object cls = py::module_::import("enum").attr("Enum")(
        info.name, members, py::arg("module") = module, py::arg("qualname") = info.name,
        py::arg("type") = py::type::of(py::str()));
    // Has to run before members of this enumeration are converted, as family_descriptions does
    // with from_value, since it ties the host class to the engine's member table.
    register_enum_class(cls, &info);
    return cls;
}

// Frozen-record behaviour shared by every record class: value equality within
// one class, hashing, read-only fields, and the frozen-record error on
// assignment, as the host's frozen data records behave.
template <class T>
py::class_<T, Object, std::shared_ptr<T>> bind_record(py::module_& m, const char* name, const char* module,
                                                       std::initializer_list<std::string_view> bound_elsewhere = {}) {
    // pybind11 refuses a class whose C++ base is not registered yet, so Object has to be bound
    // before any record. The shared pointer holder lets the host and the engine own the same
    // record together.
    py::class_<T, Object, std::shared_ptr<T>> cls(m, name);
    // Names in bound_elsewhere are passed on so that the caller can define those properties
    // itself. They still count as fields in the list built below.
    bind_members(cls, T::member_table(), bound_elsewhere);
    // The field order of the member table serves both __match_args__ and __reduce__. It must
    // therefore match the parameter order of the record's py::init: a field added in a different
    // place in the two would put values into the wrong parameters when a record is copied.
    std::vector<std::string> fields;
    for (const Member* field : T::member_table().fields()) fields.push_back(field->name());
    cls.attr("__module__") = module;
    // Records of different classes are never equal; the record compares its class itself.
    cls.def("__eq__", [](const T& self, const py::object& other) -> py::object {
        // NotImplemented lets the interpreter try the other operand and then fall back to
        // identity, so comparing a record with, say, the number 3 gives False and no error.
        if (!py::isinstance<Object>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(self.equals(other.cast<const Object&>()));
    });
    // The same test as __eq__ with the answer negated. The two must change together, or a pair of
    // records could be both equal and unequal.
    cls.def("__ne__", [](const T& self, const py::object& other) -> py::object {
        if (!py::isinstance<Object>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(!self.equals(other.cast<const Object&>()));
    });
    // pybind11 sets __hash__ to None on a class that defines __eq__ alone, so without this the
    // records could not be dictionary keys or set members. Records that equals calls equal must
    // have equal hashes.
    cls.def("__hash__", [](const T& self) { return static_cast<py::ssize_t>(self.hash()); });
    // This catches every assignment on an instance, to unknown names as well as to fields.
    // Attributes set on the class itself, such as __match_args__ below, do not pass through it.
    cls.def("__setattr__", [](const T&, const py::str& attr, const py::object&) {
        py::object err = py::module_::import("dataclasses").attr("FrozenInstanceError");
        // The error is set in the interpreter first, because error_already_set picks up the
        // pending one when it is built. The {!r} puts the name in quotes: assigning to label gives
        // "cannot assign to field 'label'".
        PyErr_SetObject(err.ptr(), py::str("cannot assign to field {!r}").attr("format")(attr).ptr());
        throw py::error_already_set();
    });
    cls.def("__delattr__", [](const T&, const py::str& attr) {
        py::object err = py::module_::import("dataclasses").attr("FrozenInstanceError");
        PyErr_SetObject(err.ptr(), py::str("cannot delete field {!r}").attr("format")(attr).ptr());
        throw py::error_already_set();
    });
    // Allows positional patterns in a match statement: for DocReturn with the fields type and
    // description, `case DocReturn(t, d)` binds them in that order.
    py::tuple match_args(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) match_args[i] = py::str(fields[i]);
    cls.attr("__match_args__") = match_args;
    // Copies and pickles rebuild the record from its fields by position.
    cls.def("__reduce__", [fields](const py::object& self) {
        py::tuple values(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) values[i] = self.attr(fields[i].c_str());
        return py::make_tuple(py::type::of(self), values);
    });
    return cls;
}

// The two checks differ on purpose: the FunctionDoc constructor takes only a frozenset, while
// FunctionDoc.create also takes a plain set. Both accept subclasses.
bool is_frozenset(const py::handle& h) { return PyFrozenSet_Check(h.ptr()); }
bool is_set(const py::handle& h) { return PyAnySet_Check(h.ptr()); }

// Flattens a set into an engine tuple in the set's iteration order. The interpreter does not
// define that order, so nothing may depend on which tag comes first.
Value set_items(const py::handle& h) {
    Value items = Value::tuple();
    for (auto item : h) items.items().push_back(to_value(item));
    return items;
}

// Order matters here. pybind11 converts the py::arg defaults while def runs, so whatever a default
// value needs must be registered earlier in this function or before it is called.
void bind(py::module_& core) {
    py::module_ m = submodule(core, "function_docs");

    // -- enumerations and tables of the documentation model
    std::vector<std::string> tag_values;
    // The index is cast straight to a Tag, which holds only while the enumerators count up from 0
    // in the order of the member table. A gap or a swap would give members the wrong texts.
    for (size_t i = 0; i < enum_info<Tag>().members.size(); ++i) tag_values.push_back(tag_value(static_cast<Tag>(i)));
    m.attr("Tag") = make_text_enum(enum_info<Tag>(), tag_values, kMetadataModule);
    std::vector<std::string> family_values;
    // The same reliance on enumerators that run from 0 in table order, here and in
    // family_descriptions below.
    for (size_t i = 0; i < enum_info<DocGenericTypeFamily>().members.size(); ++i)
        family_values.push_back(family_value(static_cast<DocGenericTypeFamily>(i)));
    m.attr("DocGenericTypeFamily") =
        make_text_enum(enum_info<DocGenericTypeFamily>(), family_values, kMetadataModule);
    m.attr("GENERIC_VAR_NAMES") = py::cast(generic_var_names());
    // A new dictionary is built at each call, keyed by enumeration members. A family without a
    // description gets no key at all, so a lookup has to allow for a missing entry.
    m.def("family_descriptions", [] {
        py::dict out;
        for (size_t i = 0; i < enum_info<DocGenericTypeFamily>().members.size(); ++i) {
            auto family = static_cast<DocGenericTypeFamily>(i);
            if (auto text = family_description(family)) out[from_value(enum_value(family))] = *text;
        }
        return out;
    });

    // The engine's mark for an argument that was not given, as a host object. It is the default of
    // parameters and generics_types in DocSignature, where DocSignature::make can tell it apart
    // from an explicit None.
    const py::object factory = from_value(missing_argument());

    // -- records
    bind_record<DocGenericType>(m, "DocGenericType", kMetadataModule)
        .def(py::init([](Value name, Value family, Value custom_types, Value description) {
                 return DocGenericType::make(
                     std::move(name), std::move(family), std::move(custom_types), std::move(description));
             }),
             py::arg("name"), py::arg("family"), py::arg("custom_types") = py::tuple(),
             py::arg("description") = py::none());

    // The C++ type is DocArrayType, but the host sees ArrayType; the host name is the one that
    // pickles and the re-exporting module rely on.
    bind_record<DocArrayType>(m, "ArrayType", kMetadataModule)
        .def(py::init([](Value element) {
                 return DocArrayType::make(std::move(element));
             }),
             py::arg("element"));
    m.def(
        "array", [](const Value& element) { return doc_array(element); },
        py::arg("element"));

    // The last parameter is default_value in C++ because default is a keyword, while host callers
    // write default=.
    bind_record<DocParam>(m, "DocParam", kMetadataModule)
        .def(py::init([](Value name, Value type, Value description, Value optional, Value default_value) {
                 return DocParam::make(std::move(name), std::move(type),
                                                                         std::move(description), std::move(optional),
                                                                         std::move(default_value));
             }),
             py::arg("name"), py::arg("type"), py::arg("description"), py::arg("optional") = false,
             py::arg("default") = py::none());

    bind_record<DocReturn>(m, "DocReturn", kMetadataModule)
        .def(py::init([](Value type, Value description) {
                 return DocReturn::make(std::move(type), std::move(description));
             }),
             py::arg("type"), py::arg("description"));

    // Every parameter has a default, so DocSignature() is a valid call as far as the binding goes.
    // When one is added, its place here, in make and in the member table has to agree.
    bind_record<DocSignature>(m, "DocSignature", kMetadataModule)
        .def(py::init([](Value label, Value parameters, Value return_type, Value generics_types, Value sig_notes,
                         Value category, Value description, Value display_order, Value notes, Value see_also,
                         Value examples) {
                 return DocSignature::make(
                     std::move(label), std::move(parameters), std::move(return_type), std::move(generics_types),
                     std::move(sig_notes), std::move(category), std::move(description), std::move(display_order),
                     std::move(notes), std::move(see_also), std::move(examples));
             }),
             py::arg("label") = py::none(), py::arg("parameters") = factory, py::arg("return_type") = py::none(),
             py::arg("generics_types") = factory, py::arg("sig_notes") = py::none(),
             py::arg("category") = py::none(), py::arg("description") = py::none(),
             py::arg("display_order") = py::none(), py::arg("notes") = py::none(), py::arg("see_also") = py::none(),
             py::arg("examples") = py::none());

    // The tags are a frozen set for the host.
    auto function_doc = bind_record<FunctionDoc>(m, "FunctionDoc", kMetadataModule, {"tags"});
    function_doc
        .def(py::init([](Value description, Value display_order, const py::object& tags, Value signatures,
                         Value notes, Value see_also) {
                 // The kind has to be checked before set_items, which turns any iterable into a
                 // tuple; after that a list could no longer be told from a frozenset.
                 if (!is_frozenset(tags)) kinds::refuse("FunctionDoc", "tags", "frozenset", to_value(tags));
                 return 
                     FunctionDoc::make(std::move(description), std::move(display_order), set_items(tags),
                                       std::move(signatures), std::move(notes), std::move(see_also));
             }),
             py::arg("description") = py::none(), py::arg("display_order") = 0,
             py::arg("tags") = py::frozenset(py::tuple()), py::arg("signatures") = py::tuple(), py::arg("notes") = py::none(),
             py::arg("see_also") = py::tuple())
        .def_property_readonly("tags", [](const FunctionDoc& self) {
            // The engine holds the tags as a sequence, and the frozenset is made at each read. Two
            // reads give equal sets but not always the same object.
            return py::frozenset(from_value(self.tags()));
        })
        .def_static(
            "create",
            [](const Value& description, const Value& display_order, const py::object& tags,
               const Value& signatures, const Value& notes, const Value& see_also) {
                // Stays a default-built Value when tags is None, so create can tell "not given"
                // from an empty set, which arrives as an empty tuple.
                Value tag_items;
                if (!tags.is_none()) {
                    // Other iterables are refused and not quietly flattened: a text, for instance,
                    // would otherwise become a tuple of its characters.
                    if (!is_set(tags))
                        kinds::refuse("FunctionDoc.create()", "tags", "set, frozenset or None", to_value(tags));
                    tag_items = set_items(tags);
                }
                return 
                    FunctionDoc::create(description, display_order, tag_items, signatures, notes, see_also);
            },
            py::kw_only(), py::arg("description") = py::none(), py::arg("display_order") = 0,
            py::arg("tags") = py::none(), py::arg("signatures") = py::none(), py::arg("notes") = py::none(),
            py::arg("see_also") = py::none());

    // The constructor defaults signatures and see_also to empty tuples, while create defaults them
    // to None and takes keywords only. FunctionDoc follows the same pattern.
    bind_record<OperatorDoc>(m, "OperatorDoc", kMetadataModule)
        .def(py::init([](Value description, Value display_order, Value railroad_diagram, Value signatures,
                         Value notes, Value see_also) {
                 return 
                     OperatorDoc::make(std::move(description), std::move(display_order), std::move(railroad_diagram),
                                       std::move(signatures), std::move(notes), std::move(see_also));
             }),
             py::arg("description") = py::none(), py::arg("display_order") = 0,
             py::arg("railroad_diagram") = py::none(), py::arg("signatures") = py::tuple(),
             py::arg("notes") = py::none(), py::arg("see_also") = py::tuple())
        .def_static(
            "create",
            [](const Value& description, const Value& display_order, const Value& railroad_diagram,
               const Value& signatures, const Value& notes, const Value& see_also) {
                return 
                    OperatorDoc::create(description, display_order, railroad_diagram, signatures, notes, see_also);
            },
            py::kw_only(), py::arg("description") = py::none(), py::arg("display_order") = 0,
            py::arg("railroad_diagram") = py::none(), py::arg("signatures") = py::none(),
            py::arg("notes") = py::none(), py::arg("see_also") = py::none());

    // Here type comes last and is optional, unlike DocParam, where it is second and required.
    // Positional calls cannot be carried over from one to the other.
    bind_record<FunctionArgument>(m, "FunctionArgument", kMetadataModule)
        .def(py::init([](Value name, Value description, Value optional, Value default_value, Value type) {
                 return 
                     FunctionArgument::make(std::move(name), std::move(description), std::move(optional),
                                            std::move(default_value), std::move(type));
             }),
             py::arg("name"), py::arg("description"), py::arg("optional") = false, py::arg("default") = py::none(),
             py::arg("type") = py::none());
    m.def(
        "_parse_argument",
        [](const Value& arg_tuple) { return parse_argument(arg_tuple); },
        py::arg("arg_tuple"));

    // -- examples
    bind_record<Example>(m, "Example", kExampleModule)
        .def(py::init([](Value call, Value olx, Value out, Value note, Value restrictions) {
                 // The class requires all five fields, restrictions included; the example helper
                 // below is the one that lets restrictions be left out.
                 return Example::make(std::move(call), std::move(olx), std::move(out),
                                                                       std::move(note), std::move(restrictions));
             }),
             py::arg("call"), py::arg("olx"), py::arg("out"), py::arg("note"), py::arg("restrictions"));
    bind_record<ExamplesLabel>(m, "ExamplesLabel", kExampleModule)
        .def(py::init([](Value name) {
                 return ExamplesLabel::make(std::move(name));
             }),
             py::arg("name"));
    m.def(
        "example",
        [](const Value& call, const Value& olx, const Value& out, const Value& note, const Value& restrictions) {
            return example(call, olx, out, note, restrictions);
        },
        py::arg("call"), py::arg("olx"), py::arg("out"), py::arg("note"), py::arg("restrictions") = py::none());
    m.def(
        "examples_label",
        [](const Value& name) { return examples_label(name); },
        py::arg("name") = "");

    // -- display order of function categories
    m.def("get_display_order", [] { return get_display_order(); });
    m.def(
        "get_category_display_order", [](const Value& category) { return get_category_display_order(category); },
        py::arg("category"));
    m.def(
        "get_subcategory_display_order",
        [](const Value& category, const Value& subcategory) {
            return get_subcategory_display_order(category, subcategory);
        },
        py::arg("category"), py::arg("subcategory"));
    m.def(
        "get_member_display_order", [](const Value& member) { return get_member_display_order(member); },
        py::arg("member"));
    // A new Dict is made from the engine's table at each call, so keys the host adds to or removes
    // from the result do not show up in the next one. The two functions below work the same way.
    m.def("build_category_order", [] { return from_value(Value(std::make_shared<Dict>(category_order()))); });
    m.def("build_subcategory_order", [] { return from_value(Value(std::make_shared<Dict>(subcategory_order()))); });
    m.def("build_member_order", [] { return from_value(Value(std::make_shared<Dict>(member_order()))); });
}

}  // namespace

// The entry point that other files link to; bind itself is local to this file.
void bind_function_docs(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
