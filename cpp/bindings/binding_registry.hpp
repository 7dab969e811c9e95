// Each area contributes its bindings to the one extension module `_core`
// through a bind function; module.cpp calls them in one fixed order.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::bindings {

namespace py = pybind11;

// The submodule `name` of `parent`, created on first use.
py::module_ submodule(py::module_& parent, const char* name);

// In the order module.cpp runs them: what installs the host's services
// (errors, interrupts, logging, tracing, context storage) comes before any
// class, and a class's module before the modules that refer to it.
void bind_errors(py::module_& core);
void bind_host_interrupt(py::module_& core);
void bind_log(py::module_& core);
void bind_trace(py::module_& core);
void bind_callable(py::module_& core);
void bind_context_backend(py::module_& core);
void bind_enums(py::module_& core);
void bind_shared(py::module_& core);
void bind_cache(py::module_& core);
void bind_context_state(py::module_& core);
void bind_events(py::module_& core);
void bind_jinja(py::module_& core);
void bind_layout_settings(py::module_& core);
void bind_parser_utils(py::module_& core);
void bind_query_mode(py::module_& core);
void bind_syntax_policy(py::module_& core);
// The host function object that runs reset_syntax_policy_collector(); null
// before its module is bound.
PyObject* core_syntax_policy_reset();
void bind_parser_model(py::module_& core);
void bind_parser_tree(py::module_& core);
void bind_parser_bridge(py::module_& core);
void bind_listener(py::module_& core);
void bind_types(py::module_& core);
void bind_utils(py::module_& core);
void bind_function_docs(py::module_& core);
void bind_features(py::module_& core);
void bind_registry_store(py::module_& core);
void bind_function_registry(py::module_& core);
void bind_feature_lookup(py::module_& core);
void bind_docs_corpus(py::module_& core);
void bind_translator(py::module_& core);
void bind_inference(py::module_& core);
void bind_sql_text(py::module_& core);
void bind_query(py::module_& core);
void bind_fetch(py::module_& core);
void bind_rewrites(py::module_& core);
void bind_variant_rewrites(py::module_& core);
void bind_extension_rewrites(py::module_& core);
void bind_table_rewrites(py::module_& core);
void bind_format(py::module_& core);
void bind_translator_feature_builder(py::module_& core);
void bind_catalogue(py::module_& core);
void bind_catalogue_conversion(py::module_& core);
void bind_simulation_sql(py::module_& core);
void bind_actions(py::module_& core);
void bind_orchestrator(py::module_& core);
void bind_meta(py::module_& core);
void bind_sources(py::module_& core);
void bind_statement_actions(py::module_& core);
void bind_show_entities(py::module_& core);
void bind_build_info(py::module_& core);

}  // namespace velmora::bindings
