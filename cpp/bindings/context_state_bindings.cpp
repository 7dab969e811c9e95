// The request context as the host reaches it: velmora._engine.shared.context_state
// and velmora._engine.shared.user_context_state.
#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/context_backend.hpp"
#include "bindings/value_caster.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/output_data.hpp"
#include "shared/output_dump.hpp"
#include "shared/request_context.hpp"
#include "shared/rewrite_summary.hpp"

namespace velmora::bindings {
namespace {

// The strict-syntax reset is looked up in its host module at every reset, so
// a failing import stops the reset before anything changes. The module is
// taken from the module table when it is loaded (what an import would give);
// while its attribute is still the core's own reset, that runs without a
// host call.
std::function<void()> resolve_syntax_policy_reset() {
    static constexpr const char* kModule = "velmora._engine.components.parser.syntax_policy";
    // The lock comes first so that it is let go last: mod and fn drop their interpreter references
    // on the way out, and that has to happen while the lock is still held. Taking it on a thread
    // that already holds it does no harm.
    py::gil_scoped_acquire gil;
    py::object mod = loaded_module(kModule);
    // PyObject_GetAttr gives a new reference, or null with the interpreter's error set. The null
    // case is turned into a C++ exception on the next line, and the steal after it takes over the
    // reference without adding one, so nothing leaks.
    PyObject* found = PyObject_GetAttr(mod.ptr(), interned_text("reset_syntax_policy_collector").ptr());
    if (!found) throw py::error_already_set();
    py::object fn = py::reinterpret_steal<py::object>(found);
    // The test is for the identity of the function object. If the host has put another callable
    // under that name, even one that does the same, the pointers differ and the host's callable is
    // used.
    if (fn.ptr() == core_syntax_policy_reset()) return &reset_syntax_policy_collector;
    // The shared pointer lets the returned std::function be copied without touching the
    // interpreter's reference count, which may change only under the lock.
    auto held = std::make_shared<py::object>(std::move(fn));
    return [held]() {
        // The returned function runs after the resolver's own lock scope has ended, so it takes
        // the lock itself. Whatever the host callable returns is dropped, and an error it raises
        // leaves as a C++ exception.
        py::gil_scoped_acquire inner;
        (*held)();
    };
}

// The function registry is asked at each call, so that its module can come
// and go; any failure means the declaration cannot be had.
Value function_positions(const std::string& function_name) {
    // Nothing is caught here: a failing import, a missing attribute or a raising call leaves as an
    // exception. The result becomes a Value before the lock is let go, because reading host
    // objects needs it.
    py::gil_scoped_acquire gil;
    py::object registry = py::module_::import("velmora._engine.components.registry.functions");
    return to_value(registry.attr("get_function_positions")(function_name));
}

// Dump files show host objects as the host's own serializer lays them out.
Value serialize_with_host(const Value& value) {
    // The lock covers the whole round trip, from engine value to host object, through the host
    // call, and back to an engine value.
    py::gil_scoped_acquire gil;
    py::object serialize = py::module_::import("velmora._engine.shared.utils").attr("serialize_object_for_logging");
    return to_value(serialize(from_value(value)));
}

// Publishes the functions first and hands the engine its three host callbacks along the way. The
// callbacks reach for their host modules only when they are called, so binding the core does not
// import those modules.
void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ user = submodule(shared, "user_context_state");
    // Made once here and reused in the loop below, so both modules expose the same object and a
    // token from one can be used with the other.
    user.attr("cv_user_context") = context_variable(cv_user_context);

    py::module_ m = submodule(shared, "context_state");
    // Each attribute is named by the variable itself, so adding a variable to this list is enough
    // to publish it. Only cv_user_context takes the other branch, to share the object made above.
    for (const ContextVar* var : {&cv_user_context, &cv_call_stack, &cv_output_data_stack, &cv_local_function_registry,
                                  &cv_output_data, &cv_local_features_bases, &cv_debug_mode, &cv_duckdb_connection,
                                  &cv_registry_sql_session, &cv_registry_store})
        m.attr(var->name().c_str()) = var == &cv_user_context ? user.attr("cv_user_context") : context_variable(*var);

    m.def("get_registry_sql_session", &get_registry_sql_session);
    // The call only builds the scope; the variable is bound when the scope is entered. Since a
    // scope is entered once, the host has to ask for a new one for each `with` block.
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

    m.def("get_local_features_base", [] {
        // The host may change the features a deferred output reads.
        write_pending_texts();
        return get_local_features_base();
    });
    // Containers handed to the channels below are stored as the caller's own
    // objects, not as copies.
    m.def(
        "set_local_features_base", [](py::handle base) { set_local_features_base(host_binding(base)); },
        py::arg("local_features_base"));

    m.def("reset_context_state", &reset_context_state);
    m.def("_close_duckdb_connection", &close_duckdb_connection);

    // The output value comes in as a bare handle, not as a Value, so that no caster converts it
    // before host_binding sees the caller's own object. The name and the mode are Values and are
    // narrowed by arg, which gets the same parameter name the host uses.
    m.def(
        "add_output_data",
        [](const Value& output_name, py::handle output_value, const Value& mode) {
            // A text naming a mode is refused: only a member will do.
            add_output_data(arg<std::string>(output_name, "output_name"), host_binding(output_value),
                            arg<ExactMember<AddOutputMode>>(mode, "mode"));
        },
        py::arg("output_name"), py::arg("output_value"), py::arg("mode"));
    m.def(
        "add_output_warning", [](py::handle warning) { add_output_warning(host_binding(warning)); },
        py::arg("warning"));
    m.def("get_output_data", &get_output_data);
    m.def("get_computations_tokens", &get_computations_tokens);
    m.def("_is_local_features_output",
          [](const Value& name) { return is_local_features_output(arg<std::string>(name, "output_name")); },
          py::arg("output_name"));
    m.def(
        "_append_output_numbering_entry",
        [](py::handle output_dict, const Value& current_namespace, const Value& output_name) {
            append_output_numbering_entry(host_binding(output_dict),
                                          arg<std::string>(current_namespace, "current_namespace"),
                                          arg<std::string>(output_name, "output_name"));
        },
        py::arg("output_dict"), py::arg("current_namespace"), py::arg("output_name"));

    m.def(
        "_process_local_features_for_summary",
        [](const Value& outputs, const Value& index_mapping, const Value& ns) {
            // The C++ parameter is called ns because namespace is a keyword; the host still passes
            // it as "namespace", and arg is given that name too.
            auto [steps, position] = process_local_features_for_summary(outputs, index_mapping, arg<std::string>(ns, "namespace"));
            // The test asks whether a position is present, not whether it is non-zero: position 0
            // comes back as 0, and only an absent one becomes None. The py::object wrapper gives
            // both branches a common type.
            return py::make_tuple(from_value(steps), position ? py::object(py::int_(*position)) : py::none());
        },
        py::arg("outputs"), py::arg("index_mapping"), py::arg("namespace"));
    m.def("_generate_rewrite_summary_txt", &generate_rewrite_summary_txt, py::arg("steps"));
    m.def("_generate_rewrite_summary_json", &generate_rewrite_summary_json, py::arg("steps"));
    m.def(
        "_format_feature_for_txt",
        [](const Value& feature_name, const Value& feature_info, const Value& prefix) {
            py::list lines;
            for (const std::string& line : format_feature_for_txt(feature_name, feature_info, arg<std::string>(prefix, "prefix")))
                lines.append(py::str(line));
            return lines;
        },
        py::arg("feature_name"), py::arg("feature_info"), py::arg("prefix") = "");
    m.def(
        "_format_expr_for_txt",
        [](const Value& expr, const Value& indent) {
            return format_expr_for_txt(expr, arg<int64_t>(indent, "indent"));
        },
        py::arg("expr_readable"), py::arg("indent") = 0);
    m.def(
        "_get_param_order_for_function",
        [](const Value& function_name, const Value& param_names) {
            // The list keeps the order the engine returns, since that order is the whole result.
            // The parameter names are checked to be a list of texts before the engine is called.
            py::list order;
            for (const std::string& name :
                 get_param_order_for_function(arg<std::string>(function_name, "function_name"), arg<ListOf<std::string>>(param_names, "param_names")))
                order.append(py::str(name));
            return order;
        },
        py::arg("function_name"), py::arg("param_names"));
    // The engine keeps this callback beyond the binding call, so it is a plain function with no
    // captured state.
    set_function_positions_provider(&function_positions);

    m.def(
        "write_output_to_files_if_local",
        [](const Value& debug_mode) {
            write_output_to_files_if_local(arg<bool>(debug_mode, "debug_mode"));
        },
        py::arg("debug_mode") = false);
    set_logging_serializer(&serialize_with_host);

    // What is registered is the resolver, not a reset. Finding the reset and running it are
    // separate steps, so a lookup error can surface before the returned function is ever called.
    set_syntax_policy_reset_resolver(&resolve_syntax_policy_reset);
}

}  // namespace

// bind sits in the unnamed namespace, so other binding files can have a bind of their own; this is
// the name that links from outside.
void bind_context_state(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
