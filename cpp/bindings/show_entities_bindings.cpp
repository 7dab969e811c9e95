// The SHOW action and its listings as `_core.components.actions.show_entities`,
// re-exported by the host module velmora._engine.components.actions.show_entities.
#include <pybind11/stl.h>

#include "actions/docs_content.hpp"
#include "actions/show_docs.hpp"
#include "actions/show_entities.hpp"
#include "actions/show_features.hpp"
#include "actions/show_library.hpp"
#include "actions/show_listing.hpp"
#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/value_codec.hpp"

namespace velmora::bindings {
namespace {

// The host unpacks this by position: the SQL first, then its outputs. Each generate_sql_for_show_*
// binding returns this shape, so a change of order here changes them all.
py::tuple listing_pair(const ListingQuery& query) { return py::make_tuple(query.query_sql, query.query_outputs); }

// Keeps the order of the columns. A column without an alias still gives a pair, with None in
// second place: a column "name" with no alias and a column "type" with the alias "kind" become
// [("name", None), ("type", "kind")].
py::list column_pairs(const ListingColumns& columns) {
    py::list out;
    for (const auto& [name, alias] : columns)
        out.append(py::make_tuple(name, alias ? py::cast(*alias) : py::none()));
    return out;
}

// Keeps a text that was not given apart from an empty one, which a plain std::string could not do.
std::optional<std::string> optional_text(const Value& v, const char* label) {
    return arg<std::optional<std::string>>(v, label);
}

}  // namespace

// Fills two sibling modules under components.actions: show_entities with the listings and their
// helpers, and entity_listing_tools with the text conversions. Many arguments are taken as Value
// or as raw handles and converted inside the lambdas, where the label given to arg matches the
// keyword the host uses.
void bind_show_entities(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ actions = submodule(components, "actions");
    py::module_ m = submodule(actions, "show_entities");

    m.def(
        "show_entities",
        [](py::handle actions_arg, py::handle is_explain_only, py::handle language) {
            // Tested by hand, ahead of the cast to a reference below, so that a wrong argument is
            // reported by its host type: None gives "actions must be an AntlrActions, not
            // NoneType".
            if (!py::isinstance<AntlrActions>(actions_arg))
                throw TypeError("actions must be an AntlrActions, not " +
                                std::string(py::str(py::type::of(actions_arg).attr("__name__"))));
            // Stricter than the cast below, which by itself would take None as false: only True
            // and False pass, and 0 or 1 is refused.
            if (!PyBool_Check(is_explain_only.ptr())) throw TypeError("is_explain_only must be a bool");
            // The actions are passed by reference to the object the host holds, not copied. The
            // language is converted last, so a wrong one is reported only when the other two
            // arguments are right. Nothing is returned, so the host gets None.
            show_entities(actions_arg.cast<const AntlrActions&>(), is_explain_only.cast<bool>(),
                          arg<LanguageEnum>(to_value(language), "language"));
        },
        py::arg("actions"), py::arg("is_explain_only"), py::arg("language"));

    m.def("generate_sql_for_show_features", [](const Value& action) {
        return listing_pair(generate_sql_for_show_features(action));
    }, py::arg("action"));
    m.def(
        "generate_sql_filter_for_namespaces",
        [](const Value& namespaces, const Value& level) {
            // The lists made by arg are temporaries that live until the whole return expression is
            // done, so using their `items` inside the call is sound. C++ does not fix the order in
            // which the two arguments are converted: when both are wrong, either error may be the
            // one raised.
            return generate_sql_filter_for_namespaces(arg<ListOf<std::string>>(namespaces, "namespaces").items,
                                                      arg<int64_t>(level, "level"));
        },
        py::arg("namespaces"), py::arg("level"));

    // Nothing is kept between calls at this level: each call from the host runs the generator
    // again. The dict listings take no action, unlike the SQL ones.
    m.def("generate_dict_for_show_functions", [] { return generate_dict_for_show_functions(); });
    m.def("generate_dict_for_show_function_signatures", [] { return generate_dict_for_show_function_signatures(); });
    m.def("generate_dict_for_show_function_tests", [] { return generate_dict_for_show_function_tests(); });
    m.def("generate_sql_for_show_functions", [](const Value& action) {
        return listing_pair(generate_sql_for_show_functions(action));
    }, py::arg("action"));
    m.def("generate_sql_for_show_function_signatures", [](const Value& action) {
        return listing_pair(generate_sql_for_show_function_signatures(action));
    }, py::arg("action"));
    m.def("generate_sql_for_show_function_tests", [](const Value& action) {
        return listing_pair(generate_sql_for_show_function_tests(action));
    }, py::arg("action"));

    m.def(
        "compute_columns_to_display",
        [](const Value& options, const Value& base, const Value& dependency) {
            const ColumnsToDisplay columns =
                compute_columns_to_display(options, arg<ListOf<std::string>>(base, "base_columns_names").items,
                                           arg<ListOf<std::string>>(dependency, "dependency_columns_names").items);
            // Two lists in a fixed order, the computed columns and then the displayed ones, each
            // made of (name, alias or None) pairs.
            return py::make_tuple(column_pairs(columns.computed), column_pairs(columns.displayed));
        },
        py::arg("options"), py::arg("base_columns_names"), py::arg("dependency_columns_names"));

    m.def("generate_dict_for_show_docs", [] { return generate_dict_for_show_docs(); });
    m.def("generate_sql_for_show_docs", [](const Value& action) {
        return listing_pair(generate_sql_for_show_docs(action));
    }, py::arg("action"));

    // The conversions of a page's text, re-exported by the host module
    // velmora._engine.components.actions.entity_listing_tools.
    py::module_ tools = submodule(actions, "entity_listing_tools");
    // Lets a page without content through: None, or any other value that is not a str, becomes ""
    // instead of raising. The tools below that take a std::string directly refuse None with a
    // TypeError.
    auto text_or_empty = [](const py::handle& value) {
        return py::isinstance<py::str>(value) ? value.cast<std::string>() : std::string();
    };
    tools.def("convert_to_md_format", [](const Value& entity) { return convert_to_md_format(entity); },
              py::arg("entity"));
    tools.def("convert_to_svelte_format", [](const Value& entity) { return convert_to_svelte_format(entity); },
              py::arg("entity"));
    // The helper is captured by copy because the bound function outlives bind_show_entities; a
    // captured reference would dangle after the return.
    tools.def(
        "convert_mermaid_blocks_for_non_svelte",
        [text_or_empty](const py::handle& content) { return convert_mermaid_blocks_for_non_svelte(text_or_empty(content)); },
        py::arg("content"));
    tools.def(
        "expand_olx_examples_with_code",
        [text_or_empty](const py::handle& content) { return expand_olx_examples_with_code(text_or_empty(content)); },
        py::arg("content"));
    tools.def("replace_olx_example", [](const std::string& sample_id) { return replace_olx_example(sample_id); },
              py::arg("sample_id"));
    tools.def("clean_frontmatter_for_svelte", [](const std::string& content) { return clean_frontmatter_for_svelte(content); },
              py::arg("content"));
    tools.def(
        "add_svelte_script_imports",
        [](const std::string& content, bool mermaid, bool playground, bool preview, bool railroad, bool syntax_block) {
            // SvelteImports is filled by position with five bools, so a swap of two would still
            // compile. This order, the lambda's parameters and the py::arg list must change
            // together: needs_railroad=True alone gives {false, false, false, true, false}.
            return add_svelte_script_imports(content, SvelteImports{mermaid, playground, preview, railroad, syntax_block});
        },
        py::arg("content"), py::arg("needs_mermaid") = false, py::arg("needs_olx_playground") = false,
        py::arg("needs_olx_preview") = false, py::arg("needs_railroad") = false, py::arg("needs_syntax_block") = false);
    tools.def("generate_svelte_path", [](const std::string& name) { return generate_svelte_path(name); },
              py::arg("entity_name"));

    m.def("_sequentialize_display_order", [](const Value& rows) { return sequentialize_display_order(rows); },
          py::arg("rows"));
    m.def("_format_category",
          [](const Value& category) { return format_category(arg<FunctionCategoryEnum>(category, "category_enum")); },
          py::arg("category_enum"));
    // None is accepted here and reaches clean_operator as an empty optional.
    m.def("_clean_operator",
          [](const Value& operator_template) {
              return clean_operator(optional_text(operator_template, "operator_template"));
          },
          py::arg("operator_template"));
    m.def(
        "_count_examples",
        [](const Value& config) {
            // The two config types are tried in turn, and each supplies the same two things to
            // count_examples, its examples and its doc. A value that is neither falls through to
            // the TypeError, which names its type.
            if (auto f = object_as<FunctionConfig>(config)) return count_examples(f->examples, f->doc);
            if (auto o = object_as<OperatorConfig>(config)) return count_examples(o->examples, o->doc);
            throw TypeError("config must be a FunctionConfig or an OperatorConfig, not " + config.type_name());
        },
        py::arg("config"));
    m.def(
        "_render_signature_string",
        [](const Value& name, const Value& signature) {
            return render_signature_string(arg<std::string>(name, "name"), *arg<Required<DocSignature>>(signature, "sig").ptr);
        },
        py::arg("name"), py::arg("sig"));
    m.def(
        "_build_signature_rows",
        [](const Value& display_name, const Value& default_category, const Value& doc_signatures,
           const Value& default_description, const Value& default_display_order, const Value& default_notes,
           const Value& operator_template) {
            // Only the container is checked here, not its elements; an empty sequence passes. The
            // check comes ahead of the conversions below, so its error wins when other arguments
            // are wrong too.
            if (!doc_signatures.is_sequence()) throw TypeError("doc_signatures must be a sequence of DocSignature");
            return build_signature_rows(arg<std::string>(display_name, "display_name"),
                                        arg<FunctionCategoryEnum>(default_category, "default_category"), doc_signatures,
                                        optional_text(default_description, "default_description"),
                                        arg<int64_t>(default_display_order, "default_display_order"),
                                        optional_text(default_notes, "default_notes"),
                                        optional_text(operator_template, "operator_template"));
        },
        py::arg("display_name"), py::arg("default_category"), py::arg("doc_signatures"), py::arg("default_description"),
        py::arg("default_display_order"), py::arg("default_notes"), py::arg("operator_template"));
    // Takes a FunctionConfig only, while _count_examples accepts an OperatorConfig as well.
    m.def(
        "_fallback_signatures_from_config",
        [](const Value& function_name, const Value& config) {
            return fallback_signatures_from_config(arg<std::string>(function_name, "function_name"),
                                                   *arg<Required<FunctionConfig>>(config, "config").ptr);
        },
        py::arg("function_name"), py::arg("config"));
}

}  // namespace velmora::bindings
