// The statement actions as `_core.actions`, re-exported by the host modules
// under velmora._engine.components.actions; and the lookup through which the
// actions call the host's own modules.
#include <pybind11/stl.h>

#include "actions/feature_statements.hpp"
#include "actions/host_calls.hpp"
#include "bindings/binding_registry.hpp"
#include "bindings/errors_bindings.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/value_codec.hpp"

namespace velmora::bindings {
namespace {

// The import and the attribute lookup happen here, so a wrong module or function name fails when
// it is looked up, not at the first call. The callable returned takes the interpreter lock itself,
// so whoever calls it need not hold that lock.
Value host_function(const std::string& module, const std::string& name) {
    py::gil_scoped_acquire gil;
    // Held as an engine value, which lets go of it under the host's lock
    // wherever the callable is freed.
    auto fn = std::make_shared<const PyObjectValue>(py::module_::import(module.c_str()).attr(name.c_str()));
    // Capturing the shared pointer means that copies of this lambda share one holder and do not
    // touch the Python reference count, which would need the lock.
    return Value(std::make_shared<Callable>(module + "." + name, [fn](const ValueList& args, const Dict& kwargs) {
        // Taken outside the try block, so the lock is still held in the handler, where the Python
        // error is passed on, as well as during the conversion of the arguments and of the result.
        py::gil_scoped_acquire inner;
        try {
            auto positional = py::reinterpret_borrow<py::tuple>(from_value(Value::tuple(args)));
            auto keywords = py::reinterpret_borrow<py::dict>(from_value(Value(std::make_shared<Dict>(kwargs))));
            return to_value(fn->object()(*positional, **keywords));
        } catch (py::error_already_set& e) {
            rethrow_as_engine_error(e);
        }
    }));
}

LocalFeaturesPtr container_arg(const Value& v) { return arg<Required<LocalFeatures>>(v, "local_features").ptr; }

// The argument arrives as a Value and is checked by hand, so that a wrong type gives a TypeError
// naming the parameter and the type received.
std::string name_arg(const Value& v) {
    if (!v.is_str()) throw TypeError("feature_name must be a str, not " + v.type_name());
    return v.as_str();
}

}  // namespace

void bind_actions(py::module_& core) {
    // An effect beyond the module being filled: from here on the engine's actions resolve host
    // functions through host_function above.
    set_host_function_lookup(host_function);
    py::module_ actions = submodule(core, "actions");
    py::module_ m = submodule(actions, "feature_statements");

    // The language and the details come in as plain Values and are converted inside the lambda by
    // arg, which is given the name of each parameter.
    m.def(
        "feature_statements",
        [](const AntlrActions& actions, const Value& used_global_properties, bool is_explain_only,
           const Value& language, const Value& details) {
            feature_statements(actions, used_global_properties, is_explain_only, arg<LanguageEnum>(language, "language"),
                               *arg<Required<GetFeatureDetailsFromAntlrActionsOutput>>(
                                    details, "feature_details_from_antlr_actions")
                                    .ptr);
        },
        py::arg("actions"), py::arg("used_global_properties"), py::arg("is_explain_only"), py::arg("language"),
        py::arg("feature_details_from_antlr_actions"));
    m.def(
        "feature_statements_status_query",
        [](const Value& features_result, const Value& language) {
            return feature_statements_status_query(features_result, arg<LanguageEnum>(language, "language"));
        },
        py::arg("features_result"), py::arg("language"));
    // The additional data of a definition: (feature_name, local_features) -> mapping.
    using AdditionalData = Value (*)(const std::string&, const LocalFeaturesPtr&);
    // The functions share one signature, so a table of names and pointers lets a single loop bind
    // them with the same argument checks. A new one needs only a row here, provided its signature
    // matches AdditionalData.
    const std::pair<const char*, AdditionalData> additional_data[] = {
        {"generate_additional_data_for_variant", &generate_additional_data_for_variant},
        {"generate_additional_data_for_macro", &generate_additional_data_for_macro},
        {"generate_additional_data_for_sources", &generate_additional_data_for_sources},
        {"generate_additional_data_for_prepared_statement", &generate_additional_data_for_prepared_statement},
    };
    for (const auto& [name, fn] : additional_data)
        m.def(
            name, [fn](const Value& feature_name, const Value& lf) { return fn(name_arg(feature_name), container_arg(lf)); },
            py::arg("feature_name"), py::arg("local_features"));
    m.def("list_details_from_list_exprs", [](const Value& list_inputs) { return list_details_from_list_exprs(list_inputs); },
          py::arg("list_inputs"));
}

}  // namespace velmora::bindings
