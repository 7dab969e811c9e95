// The function registries as `_core.function_registry`: declarations
// (FunctionConfig, OperatorConfig, NOT_SUPPORTED), the global and per-request
// registries, the per-name questions, signature generation and the loading of
// a request's user-defined functions. The host modules
// velmora._engine.datamodel.functions.{function,registry},
// velmora._engine.components.registry.functions and
// velmora._engine.components.translator.utils re-export these names.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/template_params.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/doc_record.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/errors.hpp"
#include "translator/local_function_loading.hpp"

namespace velmora::bindings {
namespace {

// ------------------------------------------------------------ argument kinds

std::string text_of(std::string_view owner, std::string_view field, const Value& v) {
    // The kind check has to come before as_str(), which reads v as text. Owner and field travel
    // along so that a refusal can name the class and the argument; the helpers below follow the
    // same pattern of checking first and reading second.
    kinds::text(owner, field, v);
    return v.as_str();
}

// The result refers to v's own items rather than a copy, so v must outlive any loop over it. The
// read after the check counts on refuse() not returning.
const ValueList& sequence_of(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_sequence()) kinds::refuse(owner, field, "a list", v);
    return v.items();
}

// None and an empty list both end as an empty vector, so the built config does not record whether
// the argument was left out. One item of the wrong kind refuses the whole argument, under the
// field's name.
std::vector<std::string> texts_of(std::string_view owner, std::string_view field, const Value& v) {
    std::vector<std::string> out;
    if (v.is_none()) return out;
    for (const Value& item : sequence_of(owner, field, v)) out.push_back(text_of(owner, field, item));
    return out;
}

// The checked value carries a member index, and the cast takes that index as E's numeric value:
// index 2 becomes the enumerator equal to 2. This holds only while E's enumerators are numbered as
// the enum's members are, so keep the two aligned when adding one.
template <class E>
E member_of(std::string_view owner, std::string_view field, const Value& v) {
    kinds::member<E>(owner, field, v);
    return static_cast<E>(v.as_enum().index);
}

template <class E>
std::optional<E> optional_member_of(std::string_view owner, std::string_view field, const Value& v) {
    // None becomes nullopt rather than the enumerator numbered 0, so an unset category stays
    // distinct from a real one.
    if (v.is_none()) return std::nullopt;
    return member_of<E>(owner, field, v);
}

template <class E>
std::vector<E> members_of(std::string_view owner, std::string_view field, const Value& v) {
    std::vector<E> out;
    if (v.is_none()) return out;
    for (const Value& item : sequence_of(owner, field, v)) out.push_back(member_of<E>(owner, field, item));
    return out;
}

// Unlike sequence_of, this returns a copy, so the config owns its list. The items themselves are
// not checked for kind.
ValueList list_of(std::string_view owner, std::string_view field, const Value& v) {
    if (v.is_none()) return {};
    return sequence_of(owner, field, v);
}

// Takes the host object instead of a Value because PyCallable_Check needs the PyObject itself. The
// conversion comes after the check, or serves to describe the refused value.
Value callable_of(std::string_view owner, std::string_view field, const py::object& v) {
    if (v.is_none()) return Value();
    if (!PyCallable_Check(v.ptr())) kinds::refuse(owner, field, "callable or None", to_value(v));
    return to_value(v);
}

// Turns the constructor's dict into a table with one entry per key. For example, {A: "x", B: None}
// gives two entries: A with a template made from the text "x", and B with a null pointer. None for
// the whole argument gives an empty table.
TemplateTable templates_of(const Value& v) {
    constexpr const char* owner = "FunctionConfig";
    if (v.is_none()) return TemplateTable();
    if (!v.is_dict()) kinds::refuse(owner, "templates", "a dict", v);
    std::vector<TemplateTable::Entry> entries;
    for (const auto& [language, text] : v.as_dict().items()) {
        // A str is compiled into a template, while an existing FunctionTemplate, NOT_SUPPORTED
        // included, is shared as it is. The empty branch is deliberate: its condition already
        // assigns held. If that cast fails, held is null and the value falls through to the last
        // test, which lets only None pass.
        FunctionTemplatePtr held;
        if (text.is_str()) held = FunctionTemplate::from_text(text.as_str());
        else if (text.is_object() && (held = std::dynamic_pointer_cast<FunctionTemplate>(text.as_object()))) {
        } else if (!text.is_none())
            kinds::refuse(owner, "templates", "a dict of str, None or NOT_SUPPORTED", text);
        // The language key is checked here, after its text, so a pair with both wrong is refused
        // for the text.
        entries.emplace_back(member_of<LanguageEnum>(owner, "templates", language), std::move(held));
    }
    return TemplateTable(std::move(entries));
}

// ------------------------------------------------------------ results

template <class E>
py::list members_list(const std::vector<E>& members) {
    py::list out;
    for (E m : members) out.append(from_value(enum_value(m)));
    return out;
}

py::object optional_member(const auto& member) { return member ? from_value(enum_value(*member)) : py::none(); }

// The reverse of templates_of: a null pointer comes back as None under its language, whereas a
// language that was not declared has no key. The dict is built anew on each call, so changing it
// leaves the config's table alone.
py::dict templates_dict(const TemplateTable& table) {
    py::dict out;
    for (const auto& [language, held] : table.declared())
        out[from_value(enum_value(language))] = held ? py::cast(held) : py::none();
    return out;
}

// Gives the keys alone, in table order. A caller who also needs what the keys map to reads
// FunctionConfig.signatures, which converts the whole table.
py::list signature_keys(const SignatureTable& table) {
    py::list out;
    for (const Signature& s : table.entries()) out.append(from_value(s.key()));
    return out;
}

// The classes are bound with pointers to non-const as their holders, so a const pointer from a
// registry must shed its const before pybind11 can hand it out. The object is still the registry's
// own, and the bound properties are read-only, which keeps Python from assigning to its fields. A
// null pointer stays null and arrives as None.
FunctionConfigPtr mutable_config(ConstFunctionConfigPtr p) { return std::const_pointer_cast<FunctionConfig>(p); }
OperatorConfigPtr mutable_config(ConstOperatorConfigPtr p) { return std::const_pointer_cast<OperatorConfig>(p); }

// Builds a new dict on each call, with the entries in the vector's order. The dict is the caller's
// to change, but the configs in it are shared with the registry. If two entries had the same name,
// the later one would win.
template <class Ptr>
py::dict by_name(const std::vector<Ptr>& entries) {
    py::dict out;
    for (const auto& entry : entries) out[py::str(entry->name)] = mutable_config(entry);
    return out;
}

py::object template_or_none(const FunctionTemplatePtr& held) { return held ? py::cast(held) : py::none(); }

// The returned pointer keeps the container alive to the end of the calling expression, which is
// what lets callers write *container_of(x) directly as an argument.
std::shared_ptr<LocalFeatures> container_of(const py::handle& h) {
    return arg<Required<LocalFeatures>>(h, "local_features");
}

// Printed form, equality within the class, and a hash that agrees with it.
template <class T>
void value_semantics(py::class_<T, Object, std::shared_ptr<T>>& cls) {
    // __eq__ accepts any object and tests its type before casting, so comparing with a foreign
    // value gives False instead of a cast error. __hash__ is bound along with it because a class
    // that defines equality alone is not hashable in Python; equals() and hash() must keep
    // agreeing.
    cls.def("__repr__", &T::repr)
        .def("__eq__",
             [](const T& a, const py::object& b) { return py::isinstance<T>(b) && a.equals(b.cast<const T&>()); })
        .def("__hash__", &T::hash);
}

// ------------------------------------------------------------ classes

void bind_template(py::module_& m) {
    // No constructor is bound, so Python code gets templates from a config, from an accessor or as
    // NOT_SUPPORTED, and writes new ones as plain strings in FunctionConfig's templates argument.
    py::class_<FunctionTemplate, Object, FunctionTemplatePtr> cls(m, "FunctionTemplate");
    value_semantics(cls);
    cls.def_property_readonly("source", &FunctionTemplate::source)
        .def_property_readonly("is_not_supported", &FunctionTemplate::is_not_supported)
        // Named values as keywords, or as one mapping (keywords win).
        .def("render",
             [](const FunctionTemplate& t, const py::object& mapping, const py::kwargs& kwargs) {
                 py::dict params = mapping.is_none() ? py::dict() : py::dict(mapping);
                 for (auto item : kwargs) params[item.first] = item.second;
                 // Holding the interpreter lock, as the template engine's own entries do.
                 return t.render(params_of(params));
             },
             py::arg("mapping") = py::none());
    // Has to follow the class binding above: pybind11 can convert this instance to a Python object
    // only once FunctionTemplate is registered.
    m.attr("NOT_SUPPORTED") = FunctionTemplate::not_supported();
}

void bind_function_config(py::module_& m) {
    // Being constexpr, this can be used inside the constructor lambda below without a capture.
    constexpr const char* owner = "FunctionConfig";
    py::class_<FunctionConfig, Object, FunctionConfigPtr> cls(m, "FunctionConfig");
    value_semantics(cls);
    // The py::arg entries pair with the lambda's parameters by position, although callers pass
    // them by keyword. A new field must therefore go at the same place in both lists, or values
    // would land in the wrong parameters.
    cls.def(py::init([](const Value& name, const Value& category, const Value& has_operator_form,
                         const py::object& formatting_function, const Value& templates, const Value& positions,
                         const Value& evaluation_mode, const Value& inference_mode, const Value& signatures,
                         const Value& doc, const Value& examples, const Value& aliases, const Value& restrictions) {
                 auto config = std::make_shared<FunctionConfig>();
                 config->name = text_of(owner, "name", name);
                 config->category = optional_member_of<FunctionCategoryEnum>(owner, "category", category);
                 // This argument has a default of false rather than None, so it goes through the
                 // kind check every time and has no branch for None.
                 kinds::boolean(owner, "has_operator_form", has_operator_form);
                 config->has_operator_form = has_operator_form.as_bool();
                 config->formatting_function = callable_of(owner, "formatting_function", formatting_function);
                 config->templates = templates_of(templates);
                 config->positions = texts_of(owner, "positions", positions);
                 // Despite the singular name this is a list of modes; None gives an empty one.
                 config->evaluation_mode = members_of<EvaluationModeEnum>(owner, "evaluation_mode", evaluation_mode);
                 // None leaves the value that FunctionConfig's own default constructor set, so
                 // that default is kept in one place and not repeated here. The signatures
                 // argument works the same way.
                 if (!inference_mode.is_none())
                     config->inference_mode = member_of<InferenceModeEnum>(owner, "inference_mode", inference_mode);
                 if (!signatures.is_none()) config->signatures = SignatureTable::from_value(signatures, owner);
                 // Stored without a kind check at this point, unlike the fields around it.
                 config->doc = doc;
                 config->examples = list_of(owner, "examples", examples);
                 config->aliases = texts_of(owner, "aliases", aliases);
                 config->restrictions = members_of<RestrictionEnum>(owner, "restrictions", restrictions);
                 // Runs last because it judges the config as a whole, after every field has been
                 // filled. If it throws, the half-made config is dropped with its pointer and
                 // Python gets the error instead of an object.
                 config->validate();
                 return config;
             }),
             py::kw_only(), py::arg("name"), py::arg("category") = py::none(), py::arg("has_operator_form") = false,
             py::arg("formatting_function") = py::none(), py::arg("templates") = py::none(),
             py::arg("positions") = py::none(), py::arg("evaluation_mode") = py::none(),
             py::arg("inference_mode") = py::none(), py::arg("signatures") = py::none(),
             py::arg("doc") = py::none(), py::arg("examples") = py::none(), py::arg("aliases") = py::none(),
             py::arg("restrictions") = py::none())
        .def_property_readonly("name", [](const FunctionConfig& c) { return c.name; })
        .def_property_readonly("category", [](const FunctionConfig& c) { return optional_member(c.category); })
        .def_property_readonly("has_operator_form", [](const FunctionConfig& c) { return c.has_operator_form; })
        .def_property_readonly("formatting_function",
                               [](const FunctionConfig& c) { return from_value(c.formatting_function); })
        .def_property_readonly("templates", [](const FunctionConfig& c) { return templates_dict(c.templates); })
        .def_property_readonly("positions", [](const FunctionConfig& c) { return py::cast(c.positions); })
        .def_property_readonly("evaluation_mode",
                               [](const FunctionConfig& c) { return members_list(c.evaluation_mode); })
        .def_property_readonly("inference_mode",
                               [](const FunctionConfig& c) { return from_value(enum_value(c.inference_mode)); })
        .def_property_readonly("signatures",
                               [](const FunctionConfig& c) { return from_value(c.signatures.to_value()); })
        .def_property_readonly("doc", [](const FunctionConfig& c) { return from_value(c.doc); })
        .def_property_readonly("examples", [](const FunctionConfig& c) { return from_value(Value::list(c.examples)); })
        .def_property_readonly("aliases", [](const FunctionConfig& c) { return py::cast(c.aliases); })
        .def_property_readonly("restrictions", [](const FunctionConfig& c) { return members_list(c.restrictions); });
}

// Follows the pattern of FunctionConfig: keyword-only arguments, a kind check per field, then
// validate() on the finished config. The linked functions are held as names, not as configs.
void bind_operator_config(py::module_& m) {
    constexpr const char* owner = "OperatorConfig";
    py::class_<OperatorConfig, Object, OperatorConfigPtr> cls(m, "OperatorConfig");
    value_semantics(cls);
    cls.def(py::init([](const Value& name, const Value& display_name, const Value& category, const Value& doc,
                         const Value& examples, const Value& linked_functions) {
                 auto config = std::make_shared<OperatorConfig>();
                 config->name = text_of(owner, "name", name);
                 // None skips the assignment, so the field enters validate() as the default
                 // constructor left it.
                 if (!display_name.is_none()) config->display_name = text_of(owner, "display_name", display_name);
                 config->category = optional_member_of<FunctionCategoryEnum>(owner, "category", category);
                 config->doc = doc;
                 config->examples = list_of(owner, "examples", examples);
                 config->linked_functions = texts_of(owner, "linked_functions", linked_functions);
                 config->validate();
                 return config;
             }),
             py::kw_only(), py::arg("name"), py::arg("display_name") = py::none(), py::arg("category") = py::none(),
             py::arg("doc") = py::none(), py::arg("examples") = py::none(), py::arg("linked_functions") = py::none())
        .def_property_readonly("name", [](const OperatorConfig& c) { return c.name; })
        .def_property_readonly("display_name", [](const OperatorConfig& c) { return c.display_name; })
        .def_property_readonly("category", [](const OperatorConfig& c) { return optional_member(c.category); })
        .def_property_readonly("doc", [](const OperatorConfig& c) { return from_value(c.doc); })
        .def_property_readonly("examples", [](const OperatorConfig& c) { return from_value(Value::list(c.examples)); })
        .def_property_readonly("linked_functions",
                               [](const OperatorConfig& c) { return py::cast(c.linked_functions); });
}

// The base class is bound first because pybind11 refuses a derived class whose base is not
// registered yet. Only LocalFunctionRegistry gets a constructor; Python reaches the global
// registry through get_global_function_registry().
void bind_registries(py::module_& m) {
    auto search = [](const py::object& v) -> std::optional<bool> {
        // None must be caught before the cast, since pybind11's bool conversion would turn it into
        // False. The three states are then kept apart: nullopt leaves the choice to the registry,
        // while True and False state it.
        if (v.is_none()) return std::nullopt;
        return v.cast<bool>();
    };
    py::class_<FunctionRegistry, Object, std::shared_ptr<FunctionRegistry>>(m, "FunctionRegistry")
        .def(
            "get_function",
            [search](const FunctionRegistry& r, const std::string& name, bool none_if_not_found,
                     const py::object& search_udf) {
                // When the registry answers with a null pointer, the caller sees None. That is why
                // none_if_not_found, true by default here, needs no branch of its own.
                return mutable_config(r.get_function(name, none_if_not_found, search(search_udf)));
            },
            py::arg("name"), py::arg("none_if_not_found") = true, py::arg("search_udf") = py::none())
        .def("is_function_registered_or_alias", &FunctionRegistry::is_function_registered_or_alias, py::arg("name"))
        .def("get_canonical_function_name", &FunctionRegistry::get_canonical_function_name, py::arg("name"))
        .def("get_all_functions", [](const FunctionRegistry& r) { return by_name(r.all_functions()); });

    py::class_<GlobalFunctionRegistry, FunctionRegistry, std::shared_ptr<GlobalFunctionRegistry>>(
        m, "GlobalFunctionRegistry")
        .def(
            "register_function",
            [](GlobalFunctionRegistry& r, const FunctionConfig& c) { return mutable_config(r.register_function(c)); },
            py::arg("config"))
        .def(
            "register_operator",
            [](GlobalFunctionRegistry& r, const OperatorConfig& c) { return mutable_config(r.register_operator(c)); },
            py::arg("config"))
        .def(
            "get_operator",
            [](const GlobalFunctionRegistry& r, const std::string& name) {
                // Uses the find_ lookup, so a null result reaches Python as None, as with
                // get_function.
                return mutable_config(r.find_operator(name));
            },
            py::arg("name"))
        .def_property_readonly("operators", [](const GlobalFunctionRegistry& r) { return by_name(r.operators()); });

    py::class_<LocalFunctionRegistry, FunctionRegistry, std::shared_ptr<LocalFunctionRegistry>>(
        m, "LocalFunctionRegistry")
        .def(py::init<>())
        .def(
            "add_function",
            [](LocalFunctionRegistry& r, const FunctionConfig& c) { return mutable_config(r.add_function(c)); },
            py::arg("config"))
        .def(
            "add_function_as_json",
            [](LocalFunctionRegistry& r, const Value& name, const Value& definition) {
                // The method's name serves as owner here, so a refused name is reported against
                // add_function_as_json rather than against a config class.
                std::string udf_name = text_of("add_function_as_json", "name", name);
                return mutable_config(r.add_function_as_json(udf_name, definition));
            },
            py::arg("name"), py::arg("definition"))
        .def("get_user_defined_functions",
             [](const LocalFunctionRegistry& r) { return by_name(r.user_defined_functions()); });

    m.def("get_global_function_registry", [] { return global_function_registry(); });
    // Asks for the registry at each call. As it belongs to a request, storing one as a module
    // attribute would pin whichever was current when the module was bound.
    m.def("get_local_function_registry", [] { return local_function_registry(); });
    // The static type is the base class, but pybind11 looks at the dynamic type of a polymorphic
    // object, so Python receives the global or local class if that is what the registry is.
    m.def("get_function_registry",
          [] { return std::const_pointer_cast<FunctionRegistry>(function_registry()); });
}

// Module-level questions about a function given by name. Enums and lists of enums are converted to
// their Python members on the way out, and configs are handed out as the shared objects.
void bind_accessors(py::module_& m) {
    m.def("is_function_public", [](const FunctionConfig& config) { return is_function_public(config); },
          py::arg("config"));
    m.def("get_function_config", [](const std::string& name) { return mutable_config(get_function_config(name)); },
          py::arg("function_name"));
    m.def("get_function_positions", [](const std::string& name) { return get_function_positions(name); },
          py::arg("function_name"));
    m.def(
        "get_function_evaluation_mode",
        [](const std::string& name) { return members_list(get_function_evaluation_mode(name)); },
        py::arg("function_name"));
    m.def(
        "get_function_inference_mode",
        [](const std::string& name) { return from_value(enum_value(get_function_inference_mode(name))); },
        py::arg("function_name"));
    m.def(
        "get_function_restrictions",
        [](const std::string& name) { return members_list(get_function_restrictions(name)); },
        py::arg("function_name"));
    // Only the signature keys go out, as a list; the table itself stays on the engine's side.
    m.def(
        "get_function_signatures",
        [](const std::string& name) { return signature_keys(*get_function_signatures(name)); },
        py::arg("function_name"));
    m.def("has_function_signatures", [](const std::string& name) { return has_function_signatures(name); },
          py::arg("function_name"));
    m.def("is_aggregate_function", [](const std::string& name) { return is_aggregate_function(name); },
          py::arg("function_name"));
    m.def("is_window_function", [](const std::string& name) { return is_window_function(name); },
          py::arg("function_name"));
    using Getter = std::pair<const char*, LanguageEnum>;
    // Each pair yields one function: "duckdb" gives get_function_template_duckdb, which returns
    // the template or None. Supporting a further language takes one more pair here.
    for (auto [suffix, language] : {Getter{"olvex", LanguageEnum::OLVEX}, Getter{"duckdb", LanguageEnum::DUCKDB},
                                    Getter{"trino", LanguageEnum::TRINO}, Getter{"bigquery", LanguageEnum::BIGQUERY},
                                    Getter{"datafusion", LanguageEnum::DATAFUSION}}) {
        // This string may die at the end of the iteration because pybind11 copies the name. The
        // language is captured by value for the same reason: the loop variable does not outlive
        // its turn.
        std::string fn = std::string("get_function_template_") + suffix;
        m.def(
            fn.c_str(),
            [language](const std::string& name) { return template_or_none(get_function_template(name, language)); },
            py::arg("function_name"));
    }
}

void bind_signatures(py::module_& m) {
    m.def(
        "generate_signatures",
        [](const Value& slots, const py::object& constraint) {
            constexpr const char* owner = "generate_signatures()";
            std::vector<std::vector<DataTypeEnum>> alternatives;
            // A slot is either one data type or a list of alternatives, and both are brought to
            // the list form: [[A, B], C] becomes {{A, B}, {C}}.
            for (const Value& slot : sequence_of(owner, "slots", slots)) {
                if (slot.is_sequence()) alternatives.push_back(members_of<DataTypeEnum>(owner, "slots", slot));
                else alternatives.push_back({member_of<DataTypeEnum>(owner, "slots", slot)});
            }
            // Without a constraint this stays default-made, and generate_signatures() receives it
            // in that empty state.
            SignatureConstraint keep;
            if (!constraint.is_none()) {
                if (!PyCallable_Check(constraint.ptr()))
                    kinds::refuse(owner, "constraint", "callable", to_value(constraint));
                // Borrows the Python callable by reference, which is enough because the table is
                // generated and converted before this call returns. It must not be stored for
                // later use.
                keep = [&constraint](const std::vector<DataTypeEnum>& inputs, DataTypeEnum output) {
                    py::tuple args(inputs.size());
                    // The inputs travel as one tuple, not spread out: for inputs A and B with
                    // output C the callable is called as constraint((A, B), C). Its result counts
                    // by Python truth, so returning None rejects the combination.
                    for (size_t i = 0; i < inputs.size(); ++i) args[i] = from_value(enum_value(inputs[i]));
                    return py::bool_(constraint(args, from_value(enum_value(output)))).cast<bool>();
                };
            }
            return from_value(generate_signatures(alternatives, keep).to_value());
        },
        py::arg("slots"), py::kw_only(), py::arg("constraint") = py::none());
}

void bind_loading(py::module_& m) {
    m.def(
        "load_functions_in_local_function_registry",
        [](const Value& functions, const py::object& local_features) {
            // Checked by hand so that the message can describe the expected list. Only the outer
            // value is tested here; the items are passed on to the loader as they are.
            if (!functions.is_sequence())
                throw TypeError("functions must be a list of str, not " + functions.type_name());
            load_functions_in_local_function_registry(functions.items(), *container_of(local_features));
        },
        py::arg("functions"), py::arg("local_features"));
    m.def(
        "is_function_registered_or_alias",
        [](const Value& name) {
            return is_function_registered_or_alias(text_of("is_function_registered_or_alias()", "function_name", name));
        },
        py::arg("function_name"));
    // The container's own method: the functions its features call.
    auto local_features = py::reinterpret_borrow<py::object>(py::type::of<LocalFeatures>());
    // LocalFeatures is bound elsewhere, so the method is attached to the existing class, which
    // must be registered before this runs. The name, is_method and sibling attributes are what
    // class_::def would supply; is_method makes the function receive the instance as self.
    local_features.attr("load_functions_in_local_function_registry") = py::cpp_function(
        [](const py::object& self) { load_functions_in_local_function_registry(*container_of(self)); },
        py::name("load_functions_in_local_function_registry"), py::is_method(local_features),
        py::sibling(py::getattr(local_features, "load_functions_in_local_function_registry", py::none())));
}

void bind(py::module_& core) {
    py::module_ m = submodule(core, "function_registry");
    // Classes come before the functions that mention them, because pybind11 writes the signature
    // text at definition time and falls back to C++ type names for classes it does not know yet.
    bind_template(m);
    bind_function_config(m);
    bind_operator_config(m);
    bind_registries(m);
    bind_accessors(m);
    bind_signatures(m);
    bind_loading(m);
}

}  // namespace

void bind_function_registry(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
