#include "bindings/binding_registry.hpp"
#include "bindings/host_release.hpp"
#include "engine/engine.hpp"

namespace velmora::bindings {

py::module_ submodule(py::module_& parent, const char* name) {
    if (py::hasattr(parent, name)) return parent.attr(name).cast<py::module_>();
    return parent.def_submodule(name);
}

namespace {

void bind_all(py::module_& core) {
    // The engine's own wiring first; the host's services below replace the
    // defaults it installs where the interpreter has its own.
    initialize_engine();
    bind_errors(core);
    bind_host_interrupt(core);
    bind_log(core);
    bind_trace(core);
    bind_callable(core);
    bind_context_backend(core);
    bind_enums(core);
    bind_shared(core);
    bind_cache(core);
    bind_context_state(core);
    bind_events(core);
    bind_jinja(core);
    bind_layout_settings(core);
    bind_parser_utils(core);
    bind_query_mode(core);
    bind_syntax_policy(core);
    bind_parser_model(core);
    bind_parser_tree(core);
    bind_parser_bridge(core);
    bind_listener(core);
    bind_types(core);
    bind_utils(core);
    bind_function_docs(core);
    bind_features(core);
    bind_registry_store(core);
    bind_function_registry(core);
    bind_feature_lookup(core);
    bind_docs_corpus(core);
    bind_translator(core);
    bind_inference(core);
    bind_sql_text(core);
    bind_query(core);
    bind_fetch(core);
    bind_rewrites(core);
    bind_variant_rewrites(core);
    bind_extension_rewrites(core);
    bind_table_rewrites(core);
    bind_format(core);
    bind_translator_feature_builder(core);
    bind_catalogue(core);
    bind_catalogue_conversion(core);
    bind_simulation_sql(core);
    bind_actions(core);
    bind_orchestrator(core);
    bind_meta(core);
    bind_sources(core);
    bind_statement_actions(core);
    bind_show_entities(core);
    bind_build_info(core);
    bind_release(core);
    // Every class is bound: the ones whose dropped instances free their
    // graphs elsewhere are told so.
    release_dropped_outputs_elsewhere();
}

}  // namespace
}  // namespace velmora::bindings

PYBIND11_MODULE(_core, m) {
    m.doc() = "Velmora engine core";
    velmora::bindings::bind_all(m);
}
