// The type model in the interpreter: `_core.datamodel.types` holds the type
// classes, `deserialize_type` and the helpers, the unification functions and
// the per-dialect tables; velmora._engine.datamodel.types re-exports them.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/type_templates.hpp"
#include "datamodel/type_unification.hpp"
#include "datamodel/types.hpp"
#include "shared/dialect.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {
namespace {

// Engine types are held as pointers to const, while the classes are registered with a non-const
// holder, so the const is cast away. The object itself is shared and not copied, which means
// Python and the engine see the same type. A null pointer becomes None.
py::object to_py(const TypePtr& t) {
    if (!t) return py::none();
    return py::cast(std::const_pointer_cast<Type>(t));
}

// Fields are shared with the host's RowField objects and not cloned, and their order is kept. An
// empty list is accepted here and gives an empty RowFields.
RowFields as_fields(const Value& v) {
    if (!v.is_sequence()) throw TypeError("RowType fields must be a list of RowField, not " + v.type_name());
    RowFields fields;
    for (const auto& item : v.items()) {
        // Both a plain value and an engine object of another class end up as null, so one test
        // covers them. With [field, 3] the first item passes and the second raises a TypeError
        // naming the type of 3, and no row is built.
        auto f = item.is_object() ? std::dynamic_pointer_cast<const RowField>(item.as_object()) : nullptr;
        if (!f) throw TypeError("RowType fields must be RowField objects, not " + item.type_name());
        fields.push_back(std::move(f));
    }
    return fields;
}

// For arguments where a type must be present; the label tells which one was at fault.
TypePtr required_type(const Value& v, std::string_view label) { return arg<Required<const Type>>(v, label); }

void bind_type_base(py::module_& m) {
    auto cls = py::class_<Type, Object, std::shared_ptr<Type>>(m, "Type");
    bind_members(cls, Type::member_table());
    // pybind11 sets __hash__ to None when a class gets __eq__ without a hash, so the hash is bound
    // explicitly after it. Types that compare equal must also hash equal, or lookups in host dicts
    // and sets would miss them. Both copy hooks return a clone, so copy.copy gives a new object
    // and the deepcopy memo is not used.
    cls.def("__eq__",
            [](const Type& t, const Value& other) -> py::object {
                TypePtr o = type_from_value(other);
                // For a value that isn't a type, NotImplemented lets Python ask the other operand
                // and then fall back to identity, so comparing a type with 3 gives False instead
                // of raising.
                if (!o) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                return py::bool_(t == *o);
            })
        .def("__ne__",
             [](const Type& t, const Value& other) -> py::object {
                 TypePtr o = type_from_value(other);
                 // The same fallback makes `!=` with a foreign value come out as True.
                 if (!o) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(t != *o);
             })
        .def("__hash__", [](const Type& t) { return static_cast<py::ssize_t>(t.hash()); })
        .def("__copy__", [](const Type& t) { return to_py(t.clone()); })
        .def("__deepcopy__", [](const Type& t, const py::object&) { return to_py(t.clone()); }, py::arg("memo"));
}

// Order matters here: pybind11 wants a base registered before its subclasses, so bind_type_base
// has to run first and ScalarType has to precede UnknownType and EmptyType.
void bind_type_classes(py::module_& m) {
    py::class_<ScalarType, Type, std::shared_ptr<ScalarType>> scalar(m, "ScalarType");
    bind_members(scalar, ScalarType::member_table());
    scalar.def(py::init([](const Value& name, const Value& entity, const Value& width, const Value& scale,
                           const Value& precision, const Value& with_time_zone, const Value& stylistic_details) {
                   // Optional settings start as None and stay unset in the params, so an absent
                   // width can be told from a width of 0.
                   ScalarParams p;
                   p.entity = arg<std::optional<std::string>>(entity, "ScalarType entity");
                   p.width = arg<std::optional<int64_t>>(width, "ScalarType width");
                   p.scale = arg<std::optional<int64_t>>(scale, "ScalarType scale");
                   p.precision = arg<std::optional<int64_t>>(precision, "ScalarType precision");
                   // Read by truthiness, unlike its neighbours, which go through arg and its type
                   // check: a host value of 1 is accepted as true.
                   p.with_time_zone = with_time_zone.truthy();
                   p.stylistic_details = stylistic_details;
                   // `make` returns a pointer to const, but the holder pybind11 stores is
                   // non-const. The cast keeps the same object and the same shared ownership.
                   return std::const_pointer_cast<ScalarType>(
                       ScalarType::make(arg<std::string>(name, "ScalarType name"), p));
               }),
               py::arg("name"), py::arg("entity") = py::none(), py::arg("width") = py::none(),
               py::arg("scale") = py::none(), py::arg("precision") = py::none(), py::arg("with_time_zone") = false,
               py::arg("stylistic_details") = py::none());

    // Built by the default constructor and without a member table of its own, so its attributes
    // come from the ScalarType binding above. EmptyType works the same way.
    py::class_<UnknownType, ScalarType, std::shared_ptr<UnknownType>>(m, "UnknownType").def(py::init<>());
    py::class_<EmptyType, ScalarType, std::shared_ptr<EmptyType>>(m, "EmptyType").def(py::init<>());

    py::class_<ArrayType, Type, std::shared_ptr<ArrayType>> array(m, "ArrayType");
    bind_members(array, ArrayType::member_table());
    array.def(py::init([](const Value& element_type, const Value& stylistic_details) {
                  return std::const_pointer_cast<ArrayType>(
                      ArrayType::make(required_type(element_type, "ArrayType element_type"), stylistic_details));
              }),
              py::arg("element_type"), py::arg("stylistic_details") = py::none());

    // RowField derives from Object and not from Type, so it inherits none of the comparison, hash
    // or copy methods bound on Type and needs its own equality and hash here.
    py::class_<RowField, Object, std::shared_ptr<RowField>> field(m, "RowField");
    bind_members(field, RowField::member_table());
    field
        .def(py::init([](const Value& name, const Value& field_type) {
                 return std::const_pointer_cast<RowField>(RowField::make(
                     arg<std::string>(name, "RowField name"), required_type(field_type, "RowField field_type")));
             }),
             py::arg("name"), py::arg("field_type"))
        .def("__eq__",
             [](const RowField& f, const Value& other) -> py::object {
                 auto o = other.is_object() ? std::dynamic_pointer_cast<const RowField>(other.as_object()) : nullptr;
                 // As with types, a foreign operand yields NotImplemented, so Python settles the
                 // comparison by identity.
                 if (!o) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(f == *o);
             })
        .def("__hash__", [](const RowField& f) { return static_cast<py::ssize_t>(f.hash()); });

    py::class_<RowType, Type, std::shared_ptr<RowType>> row(m, "RowType");
    bind_members(row, RowType::member_table());
    row.def(py::init([](const Value& fields, const Value& stylistic_details) {
                // as_fields checks the whole list before the row is made, so a bad entry leaves no
                // half-built type behind.
                return std::const_pointer_cast<RowType>(RowType::make(as_fields(fields), stylistic_details));
            }),
            py::arg("fields"), py::arg("stylistic_details") = py::none());

    py::class_<IndexType, Type, std::shared_ptr<IndexType>> index(m, "IndexType");
    bind_members(index, IndexType::member_table());
    // The key type comes first and the element type second, and both are required. Swapping them
    // would go unnoticed by the checks, as either position accepts a type of any kind.
    index.def(py::init([](const Value& key_type, const Value& element_type) {
                  return std::const_pointer_cast<IndexType>(
                      IndexType::make(required_type(key_type, "IndexType key_type"),
                                      required_type(element_type, "IndexType element_type")));
              }),
              py::arg("key_type"), py::arg("element_type"));
}

void bind_functions(py::module_& m) {
    m.def(
        "deserialize_type",
        [](const Value& text) { return to_py(deserialize_type(arg<std::string>(text, "type text"))); },
        py::arg("text"));
    m.def(
        "type_family_to_type",
        [](const Value& family) {
            // An enumeration member is tried first. What doesn't convert to one is treated as
            // text, so a value that is neither member nor string is refused by arg under "type
            // family".
            if (auto member = enum_from_value<DataTypeEnum>(family)) return to_py(type_family_to_type(*member));
            return to_py(type_family_to_type(arg<std::string>(family, "type family")));
        },
        py::arg("family"));
    m.def("get_decimal_default_width_and_scale", [] {
        auto [width, scale] = get_decimal_default_width_and_scale();
        return py::make_tuple(width, scale);
    });
    // `position` is a plain int64_t, so pybind11 itself converts it and rejects unsuitable values,
    // while the other two arguments reach create_field_name as they are.
    m.def(
        "create_field_name",
        [](const Value& name, int64_t position, const Value& expr_source) {
            return create_field_name(name, position, expr_source);
        },
        py::arg("name"), py::arg("position"), py::arg("expr_source") = py::none());

    m.def(
        "get_xxxint_type_from_xxxint_types",
        [](const Value& a, const Value& b) {
            return to_py(get_xxxint_type_from_xxxint_types(type_from_value(a), type_from_value(b)));
        },
        py::arg("expr1_type"), py::arg("expr2_type"));
    m.def(
        "normalize_type_for_comparison",
        [](const Value& t) { return normalize_type_for_comparison(*required_type(t, "t")); }, py::arg("t"));
    m.def(
        "widen_type",
        [](const Value& a, const Value& b) { return to_py(widen_type(required_type(a, "a"), required_type(b, "b"))); },
        py::arg("a"), py::arg("b"));
    m.def(
        "unify_types",
        [](const Value& types, const Value& error_code, const Value& error_message, const py::function& raise_fn) {
            std::vector<TypePtr> list;
            // Each entry must be a type. The pointers are shared with the host's objects, and the
            // order of the list is kept.
            for (const auto& t : arg<ListOf<Required<const Type>>>(types, "types").items) list.push_back(t);
            const std::string code = arg<std::string>(error_code, "error_code");
            const std::string message = arg<std::string>(error_message, "error_message");
            // Captures the host's callable by reference, so the wrapper is valid only during this
            // call and unify_types must not store it. When the callable raises, pybind11 carries
            // the Python exception through the engine as a C++ exception and back to the host.
            // When it returns normally, control goes back into unify_types.
            auto fn = [&raise_fn](const std::string& c, const std::string& m) { raise_fn(c, m); };
            return to_py(unify_types(list, code, message, fn));
        },
        py::arg("types"), py::kw_only(), py::arg("error_code"), py::arg("error_message"), py::arg("raise_fn"));

    // Builds new dicts on every call, so the host may change the result without affecting the
    // engine's tables.
    m.def("type_mappings", [] {
        py::dict out;
        for (size_t i = 0; i < enum_info<LanguageEnum>().members.size(); ++i) {
            // The index is cast straight to the enumeration, which works only while the
            // LanguageEnum values run from 0 without gaps, one per listed member.
            const DialectProfile& profile = dialect_profile(static_cast<LanguageEnum>(i));
            // Dialects that rename nothing get no entry at all, not an empty table, so a lookup in
            // the result must allow for a missing key.
            if (!profile.renames_types()) continue;
            py::dict table;
            for (const auto& [name, dialect_name] : profile.type_names) table[py::str(name)] = py::str(dialect_name);
            out[from_value(enum_value(profile.language))] = table;
        }
        return out;
    });
    m.def("type_templates", [] {
        py::dict out;
        for (const auto& [key, text] : type_templates()) out[py::str(key)] = py::str(text);
        return out;
    });
}

// The base class goes first, then the classes derived from it, then the functions that take and
// return them. `m` sits below `datamodel`, which gives the path `_core.datamodel.types`.
void bind(py::module_& core) {
    py::module_ datamodel = submodule(core, "datamodel");
    py::module_ m = submodule(datamodel, "types");
    bind_type_base(m);
    bind_type_classes(m);
    bind_functions(m);
}

}  // namespace

void bind_types(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
