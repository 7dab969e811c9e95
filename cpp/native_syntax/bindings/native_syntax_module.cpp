// The extension module native_syntax: the interpreter's door to the native
// parser. Records are shared with the C++ parse result: an element read from
// a result's list is a view of the record inside that result, and assigning
// to its attributes changes that record.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "native_syntax/ast_builder/ast_builder.hpp"
#include "native_syntax/ast_builder/context_name_tables.hpp"

// The interpreter-version check has to run, and refuse the module, under an
// older interpreter too. The binding library refers to a few functions that
// only 3.13 exports; as weak references they leave the module file loadable
// there, and the check runs before any of them could be called.
#if PY_VERSION_HEX >= 0x030D0000
#pragma weak PyThreadState_GetUnchecked
#pragma weak PyObject_ClearManagedDict
#pragma weak PyObject_VisitManagedDict
#endif

namespace py = pybind11;
using namespace velmora::native_syntax;

namespace {

// A new list of views of the records; each view keeps the records alive.
template <typename T>
py::list record_views(const RecordList<T>& records) {
    py::list views;
    for (size_t i = 0; i < records.size(); ++i) views.append(py::cast(records.share(i)));
    return views;
}

template <typename T>
auto record_list_setter(RecordList<T> ParseResult::*member) {
    return [member](ParseResult& result, std::vector<T> records) { result.*member = RecordList<T>(std::move(records)); };
}

void define_ast_node(py::module_& m) {
    py::class_<ASTNode, std::shared_ptr<ASTNode>>(m, "ASTNode")
        .def(py::init<>())
        .def_readwrite("hash", &ASTNode::hash)
        .def_readwrite("class_name", &ASTNode::class_name)
        .def_readwrite("path", &ASTNode::path)
        .def_readwrite("value", &ASTNode::value)
        .def_readwrite("method_values", &ASTNode::method_values)
        .def_readwrite("attribute_values", &ASTNode::attribute_values)
        .def_readwrite("method_is_vector", &ASTNode::method_is_vector)
        .def_readwrite("method_is_terminal", &ASTNode::method_is_terminal)
        .def_readwrite("attribute_is_vector", &ASTNode::attribute_is_vector)
        .def_readwrite("attribute_is_terminal", &ASTNode::attribute_is_terminal)
        .def_readwrite("parent", &ASTNode::parent)
        .def_readwrite("children_order", &ASTNode::children_order)
        .def_readwrite("start_line", &ASTNode::start_line)
        .def_readwrite("start_column", &ASTNode::start_column)
        .def_readwrite("stop_line", &ASTNode::stop_line)
        .def_readwrite("stop_column", &ASTNode::stop_column)
        .def_readwrite("rule_index", &ASTNode::rule_index)
        .def_readwrite("child_count", &ASTNode::child_count)
        .def_readwrite("input_stream", &ASTNode::input_stream);
}

void define_parse_error(py::module_& m) {
    py::class_<ParseError, std::shared_ptr<ParseError>>(m, "ParseError")
        .def(py::init<>())
        .def_readwrite("code", &ParseError::code)
        .def_readwrite("message", &ParseError::message)
        .def_readwrite("line", &ParseError::line)
        .def_readwrite("column", &ParseError::column)
        .def_readwrite("start_index", &ParseError::start_index)
        .def_readwrite("stop_index", &ParseError::stop_index)
        .def_readwrite("offending_symbol", &ParseError::offending_symbol)
        .def_readwrite("expected_tokens", &ParseError::expected_tokens)
        .def_readwrite("rule_stack", &ParseError::rule_stack);
}

void define_hidden_token(py::module_& m) {
    py::class_<HiddenToken, std::shared_ptr<HiddenToken>>(m, "HiddenToken")
        .def(py::init<>())
        .def_readwrite("type", &HiddenToken::type)
        .def_readwrite("text", &HiddenToken::text)
        .def_readwrite("line", &HiddenToken::line)
        .def_readwrite("column", &HiddenToken::column)
        .def_readwrite("start_index", &HiddenToken::start_index)
        .def_readwrite("stop_index", &HiddenToken::stop_index)
        .def_readwrite("channel", &HiddenToken::channel);
}

void define_parse_result(py::module_& m) {
    py::class_<ParseResult, std::shared_ptr<ParseResult>>(m, "ParseResult")
        .def(py::init<>())
        .def_property(
            "nodes", [](const ParseResult& r) { return record_views(r.nodes); },
            record_list_setter(&ParseResult::nodes))
        .def_property(
            "warnings", [](const ParseResult& r) { return record_views(r.warnings); },
            record_list_setter(&ParseResult::warnings))
        .def_property(
            "errors", [](const ParseResult& r) { return record_views(r.errors); },
            record_list_setter(&ParseResult::errors))
        .def_property(
            "hidden_tokens", [](const ParseResult& r) { return record_views(r.hidden_tokens); },
            record_list_setter(&ParseResult::hidden_tokens))
        .def_readwrite("trace_output", &ParseResult::trace_output);
}

void define_ast_builder(py::module_& m) {
    py::class_<ASTBuilder>(m, "ASTBuilder")
        .def(py::init<>())
        .def(
            "parse",
            [](ASTBuilder& builder, const std::string& input, const std::string& rule, bool trace,
               bool error_recovery) {
                return std::make_shared<ParseResult>(builder.parse(input, rule, trace, error_recovery));
            },
            py::arg("input"), py::arg("rule") = "singleStatement", py::arg("trace") = false,
            py::arg("error_recovery") = true,
            "Parse input string using specified grammar rule, optionally with tracing and error recovery");
}

}  // namespace

// The interpreter-version check ("Python version mismatch: ...") and the
// module cache of the create and exec steps come with the binding library's
// module definition.
PYBIND11_MODULE(native_syntax, m, py::multiple_interpreters::not_supported()) {
    // Both name tables exist before the first parse, the label table first.
    contextAttributeNames();
    contextMethodNames();

    m.attr("__compiled__") = __DATE__ " " __TIME__;
    define_ast_node(m);
    define_parse_error(m);
    define_hidden_token(m);
    define_parse_result(m);
    define_ast_builder(m);
}
