// The rewrite passes as `_core.translator.rewrites`, re-exported by the host
// modules under velmora._engine.components.translator.rewrites; and the local
// DuckDB that the constant evaluation runs its query on, which only the host
// has.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "translator/rewrites/call_rewrites.hpp"
#include "translator/rewrites/constant_evaluation.hpp"
#include "translator/rewrites/method_rewrite.hpp"
#include "translator/rewrites/passes.hpp"
#include "translator/rewrites/rewrite_misc.hpp"

namespace velmora::bindings {
namespace {

// The reference owns nothing: it is good only while the caller's `v` holds the container. The
// pointer is dereferenced without a test, which relies on Required refusing a missing container.
LocalFeatures& container(const Value& v, const char* label) { return *arg<Required<LocalFeatures>>(v, label).ptr; }

// An engine error the host raised comes back as the engine's own; other
// ordinary failures as a failed query; interrupts pass unchanged.
[[noreturn]] void rethrow_host_error(py::error_already_set& e) {
    // The bare throw passes on the exception being handled, so this function may be called only
    // from inside a catch block; elsewhere it would end the process. KeyboardInterrupt and
    // SystemExit do not derive from Exception and leave here.
    if (!e.matches(PyExc_Exception)) throw;
    py::module_ exceptions = py::module_::import("velmora._engine.shared.exceptions");
    py::object value = e.value();
    // A match includes subclasses, and UserException is tried first, so an error deriving from
    // both kinds comes back as a UserException.
    for (const char* kind : {"UserException", "ApplicationException"}) {
        if (!e.matches(exceptions.attr(kind))) continue;
        std::string code = py::str(value.attr("code")).cast<std::string>();
        std::string message = py::str(value.attr("message")).cast<std::string>();
        Value location = to_value(value.attr("location"));
        Value extensions = to_value(value.attr("extensions"));
        // `kind` is a char pointer: without the std::string, addresses would be compared, not
        // text.
        if (std::string(kind) == "UserException") throw UserException(code, message, location, extensions);
        throw ApplicationException(code, message, location, extensions);
    }
    // Only the error's text is kept: ValueError("bad date") becomes an ApplicationException with
    // the message "bad date", and its class name is lost.
    throw ApplicationException("DUCKDB-QUERY-FAILED", py::str(value).cast<std::string>());
}

// The host's query_duckdb_local, looked up at each call so that the actions
// module is imported only when a constant is evaluated.
Value run_on_host_duckdb(const std::string& sql) {
    // Taken before the try, so that the lock is still held while the host objects below are
    // destroyed and while the handler reads the error. A thread that already holds it may take it
    // again.
    py::gil_scoped_acquire gil;
    try {
        py::object run = py::module_::import("velmora._engine.components.actions.utils").attr("query_duckdb_local");
        py::object rows = run(sql);
        Value out = Value::list();
        // Rows keep their order and each must be a dict: [{"a": 1}, {"a": 2}] becomes a list of
        // two maps, no rows an empty list. As the loop is inside the try, a failure while rows are
        // still being fetched is translated too, and the partial list is dropped.
        for (py::handle row : rows) {
            auto record = std::make_shared<Dict>();
            for (auto item : py::reinterpret_borrow<py::dict>(row)) record->set(to_value(item.first), to_value(item.second));
            out.items().push_back(Value(record));
        }
        return out;
    } catch (py::error_already_set& e) {
        rethrow_host_error(e);
    }
}

py::object name_set(const std::set<std::string>& names) {
    py::set out;
    for (const auto& n : names) out.add(py::str(n));
    return std::move(out);
}

}  // namespace

void bind_rewrites(py::module_& core) {
    set_local_duckdb_runner(&run_on_host_duckdb);

    py::module_ translator = submodule(core, "translator");
    py::module_ m = submodule(translator, "rewrites");

    m.def("merge_feature_rewrites",
          [](const Value& a, const Value& b) {
              return merge_feature_rewrites(container(a, "local_features"), container(b, "local_features_overwrite"));
          },
          py::arg("local_features"), py::arg("local_features_overwrite"));
    // The lambda returns nothing, so the host gets None and finds the outcome in the container it
    // passed in; the other passes bound without a return do the same.
    m.def("run_base_container_rewrites",
          [](const Value& lf) { run_base_container_rewrites(arg<Required<LocalFeatures>>(lf, "local_features").ptr); },
          py::arg("local_features"));

    // A copy made once, at binding: a change the host makes to this dict does not reach
    // method_to_function().
    py::dict methods;
    for (const auto& [method, function] : method_to_function()) methods[py::str(method)] = py::str(function);
    m.attr("METHOD_TO_FUNCTION") = methods;
    m.def("method_rewrite", [](const Value& lf) { method_rewrite(container(lf, "local_features")); },
          py::arg("local_features"));

    m.def("rewrite_element_at_key_or_keys",
          [](const Value& lf) { rewrite_element_at_key_or_keys(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("rewrite_bind_value", [](const Value& lf) { rewrite_bind_value(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("rewrite_bound_feature_definitions",
          [](const Value& lf, bool strict_mode) {
              rewrite_bound_feature_definitions(container(lf, "local_features"), strict_mode);
          },
          py::arg("local_features"), py::arg("strict_mode") = false);

    // This pass can come back into the host through run_on_host_duckdb, so a host error raised
    // there reaches the caller in the form rethrow_host_error gives it.
    m.def("rewrite_eval_const", [](const Value& lf) { rewrite_eval_const(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("format_const_value_for_olvex", [](const Value& v) { return format_const_value_for_olvex(v); },
          py::arg("value"));
    // An absent result crosses as None and an empty one as an empty set. Both are falsy in the
    // host, so a caller that needs the difference must test for None.
    m.def("_extract_identifiers_from_formula",
          [](const std::string& formula) -> py::object {
              auto names = extract_identifiers_from_formula(formula);
              return names ? name_set(*names) : py::none();
          },
          py::arg("formula"));
    m.def("_formula_is_resolvable",
          [](const std::string& formula, const std::set<std::string>& available_names) {
              return formula_is_resolvable(formula, available_names);
          },
          py::arg("formula"), py::arg("available_names"));

    m.def("rewrite_macros", [](const Value& lf) { rewrite_macros(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("rewrite_udfs", [](const Value& lf) { rewrite_udfs(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("rewrite_prepared_statements",
          [](const Value& lf) { rewrite_prepared_statements(container(lf, "local_features")); },
          py::arg("local_features"));
    m.def("_generate_new_feature_name", &generate_new_feature_name, py::arg("feature_name"), py::arg("rewrite_id"));
}

}  // namespace velmora::bindings
