// The parse roads as the host calls them (syntax_bridge and parser_py): the
// native parse of a query into action records, the walk of a built tree, the
// walk of the interpreter-side runtime's tree, and the record helpers of the
// native parser's errors and hidden tokens. Action records become the host's
// dictionaries once, here.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/parse_scopes_adapter.hpp"
#include "bindings/parser_trees.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/misc/location.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/bridge/parse_records.hpp"
#include "parser/bridge/source_positions.hpp"
#include "parser/listener/listener_init.hpp"
#include "parser/tree/node_objects.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

constexpr const char* kErrorFields[] = {"code",        "message",          "line",           "column",    "start_index",
                                        "stop_index",  "offending_symbol", "expected_tokens", "rule_stack"};
constexpr const char* kHiddenFields[] = {"type", "text", "line", "column", "start_index", "stop_index", "channel"};

template <size_t N>
py::dict fields_of(const py::object& record, const char* const (&names)[N]) {
    py::dict out;
    for (const char* name : names) out[name] = record.attr(name);
    return out;
}

ParseNode tree_arg(const py::object& tree) {
    ParseNode node = node_of(to_value(tree));
    if (!node) throw TypeError("tree must be the root TreeNode of a built tree");
    return node;
}

py::list extract_comments(const py::iterable& hidden_tokens) {
    py::list out;
    for (py::handle token : hidden_tokens) {
        std::string text = py::str(token.attr("text")).cast<std::string>();
        std::string_view view = text;
        const char* type = nullptr;
        if (view.starts_with("--")) {
            type = "line";
            while (view.ends_with('\n')) view.remove_suffix(1);
        } else if (view.starts_with("/*") && view.ends_with("*/")) {
            type = "block";
        }
        if (type == nullptr || is_directive_comment(text)) continue;
        py::dict record;
        record["type"] = type;
        record["text"] = std::string(view);
        record["line"] = token.attr("line");
        record["column"] = token.attr("column");
        out.append(record);
    }
    return out;
}

// A host class as the statement listener of both roads, made per walk like
// the engine's own: for tests of the roads and for listeners written on the
// host side. None restores the engine's own registration.
void set_host_statement_listener(const py::object& listener_class) {
    if (listener_class.is_none()) {
        initialize_listener();
        return;
    }
    auto held = std::make_shared<py::object>(listener_class);
    set_statement_listener_factory([held](const ListenerContext& c) -> std::unique_ptr<ParseTreeListener> {
        py::object listener = (*held)(py::arg("global_state") = py::cast(&c.state, py::return_value_policy::reference),
                                      py::arg("antlr_debugger") = py::cast(&c.sink, py::return_value_policy::reference),
                                      py::arg("antlr_trace") = view_of(c.trace),
                                      py::arg("parser_rule_contexts") = scopes_to_py(c.scopes));
        return std::make_unique<HostListener>(std::move(listener));
    }, /*engine_values=*/false);
}

void bind(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    py::module_ m = submodule(parser, "syntax_bridge");

    m.def(
        "parse_query",
        [](const std::string& query, bool debug_mode) {
            ParsedQuery parsed = parse_query(query, debug_mode);
            return py::make_tuple(from_value(parsed.actions), parsed.debug_log, from_value(parsed.comment_tokens));
        },
        py::arg("query"), py::arg("debug_mode") = false);
    m.def(
        "build_actions",
        [](bool debug_mode, const py::object& tree) {
            WalkedActions walked = build_actions(debug_mode, tree_arg(tree));
            return py::make_tuple(from_value(walked.actions), walked.debug_log);
        },
        py::arg("debug_mode"), py::arg("tree"));
    m.def(
        "parse_actions_or_raise",
        [](const py::str& query, const ParserOpts& opts) {
            return std::make_shared<AntlrActions>(parse_actions(host_utf8(query), opts));
        },
        py::arg("query"), py::arg("opts"));

    m.def("set_host_statement_listener", &set_host_statement_listener, py::arg("listener_class"));
    // A host class held past the interpreter's end would be released too late.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { set_statement_listener_factory(nullptr); }));

    m.def("_parse_error_to_dict", [](const py::object& error) { return fields_of(error, kErrorFields); },
          py::arg("error"));
    m.def("_hidden_token_to_dict", [](const py::object& token) { return fields_of(token, kHiddenFields); },
          py::arg("token"));
    m.def(
        "_parse_error_to_location",
        [](const py::object& error) {
            py::list out;
            py::object line = error.attr("line");
            if (py::int_(line).cast<int64_t>() > 0)
                out.append(py::cast(std::make_shared<Location>(line.cast<int64_t>(), error.attr("column").cast<int64_t>())));
            return out;
        },
        py::arg("error"));
    m.def("_is_directive_comment", [](const std::string& text) { return is_directive_comment(text); },
          py::arg("comment_text"));
    m.def("_extract_comment_tokens", &extract_comments, py::arg("hidden_tokens"));
    py::tuple keywords(kDirectiveKeywords.size());
    for (size_t i = 0; i < kDirectiveKeywords.size(); ++i) keywords[i] = py::str(std::string(kDirectiveKeywords[i]));
    m.attr("_DIRECTIVE_KEYWORDS") = keywords;

    // The interpreter-side road: the runtime's tree, converted once, walked
    // by the same listener with the interpreter-side strategy.
    m.def(
        "convert_runtime_tree",
        [](const py::object& tree, const py::str& text) { return node_py(convert_runtime_tree(tree, text)->root()); },
        py::arg("tree"), py::arg("text"));
    // Given the text as the user wrote it (`text` being its cleaned form),
    // what the walk refuses is shown where the user wrote it, as on the
    // native road.
    m.def(
        "walk_runtime_tree",
        [](const py::object& tree, const py::str& text, bool debug_mode, const std::optional<std::string>& original) {
            std::shared_ptr<ParseTree> converted = convert_runtime_tree(tree, text);
            WalkedActions walked;
            try {
                walked = build_actions(debug_mode, converted->root(), std::make_shared<PythonContexts>(), false);
            } catch (...) {
                if (!original) throw;
                rethrow_at_original_positions(*original, text.cast<std::string>());
            }
            return py::make_tuple(from_value(walked.actions), walked.debug_log);
        },
        py::arg("tree"), py::arg("text"), py::arg("debug_mode"), py::arg("original") = py::none());
}

}  // namespace

void bind_parser_bridge(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
