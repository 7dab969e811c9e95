// The request context as the host reaches it: velmora._engine.shared.context_state
// and velmora._engine.shared.user_context_state.
#include "bindings/binding_registry.hpp"
#include "bindings/context_backend.hpp"
#include "bindings/value_caster.hpp"
#include "shared/request_context.hpp"

namespace velmora::bindings {
namespace {

// The strict-syntax reset is looked up in its host module at every reset, so
// a failing import stops the reset before anything changes.
std::function<void()> resolve_syntax_policy_reset() {
    py::gil_scoped_acquire gil;
    py::object fn = py::module_::import("velmora._engine.components.parser.syntax_policy")
                        .attr("reset_syntax_policy_collector");
    auto held = std::make_shared<py::object>(std::move(fn));
    return [held]() {
        py::gil_scoped_acquire inner;
        (*held)();
    };
}

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ user = submodule(shared, "user_context_state");
    user.attr("cv_user_context") = context_variable(cv_user_context);

    py::module_ m = submodule(shared, "context_state");
    for (const ContextVar* var : {&cv_user_context, &cv_call_stack, &cv_output_data_stack, &cv_local_function_registry,
                                  &cv_output_data, &cv_local_features_bases, &cv_debug_mode, &cv_duckdb_connection,
                                  &cv_registry_sql_session, &cv_registry_store})
        m.attr(var->name().c_str()) = var == &cv_user_context ? user.attr("cv_user_context") : context_variable(*var);

    m.def("get_registry_sql_session", &get_registry_sql_session);
    m.def("registry_sql_session_scope",
          [](py::object session) { return ContextScope(cv_registry_sql_session, host_object(session)); },
          py::arg("session"));
    m.def("get_registry_store", &get_registry_store);
    m.def("registry_store_scope", [](py::object store) { return ContextScope(cv_registry_store, host_object(store)); },
          py::arg("store"));

    m.def("get_current_identity_from_context", &get_current_identity_from_context);
    m.def("get_user_context", &get_user_context);
    m.def("get_current_identity_required", &get_current_identity_required);

    m.def("set_output_data_stack", &set_output_data_stack, py::arg("namespace"));
    m.def("get_output_data_stack", &get_output_data_stack);
    m.def("pop_output_data_stack", &pop_output_data_stack);
    m.def("get_current_reference", &get_current_reference, py::arg("reference_to_append") = py::none());

    m.def("get_local_features_base", &get_local_features_base);
    m.def("set_local_features_base", &set_local_features_base, py::arg("local_features_base"));

    m.def("reset_context_state", &reset_context_state);
    m.def("_close_duckdb_connection", &close_duckdb_connection);

    set_syntax_policy_reset_resolver(&resolve_syntax_policy_reset);
}

const BindingRegistrar registrar(20, "context_state", &bind);

}  // namespace
}  // namespace velmora::bindings
