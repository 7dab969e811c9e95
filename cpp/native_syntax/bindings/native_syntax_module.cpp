// The extension module native_syntax: the interpreter's door to the native
// parser. Records are shared with the C++ parse result: an element read from
// a result's list is a view of the record inside that result, and assigning
// to its attributes changes that record. A node's attributes are computed
// from the parse when read.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

// An ASTNode attribute: read from the record when it has been assigned to,
// else computed from the parse; assigning keeps the record whole from then on.
template <auto Field, typename Compute>
void node_field(py::class_<NodeTable::Ref, std::shared_ptr<NodeTable::Ref>>& cls, const char* name, Compute compute) {
    using Value = std::remove_cvref_t<decltype(std::declval<ASTNode&>().*Field)>;
    cls.def_property(
        name,
        [compute](const NodeTable::Ref& node) -> Value {
            if (const ASTNode* record = node.changed()) return record->*Field;
            return Value(compute(node.tree(), node.index()));
        },
        [](NodeTable::Ref& node, Value value) { node.change().*Field = std::move(value); });
}

using Flags = std::map<std::string, bool>;
using Texts = std::map<std::string, std::string>;

// One of the three maps that labels, or accessors, fill together.
template <auto Fill, int Which>
auto member_map(const ParseTreeData& tree, uint32_t node) {
    Texts values;
    Flags is_vector, is_terminal;
    (tree.*Fill)(node, values, is_vector, is_terminal);
    if constexpr (Which == 0) return values;
    else if constexpr (Which == 1) return is_vector;
    else return is_terminal;
}

constexpr auto kLabels = &ParseTreeData::label_values_of;
constexpr auto kAccessors = &ParseTreeData::accessor_values_of;

void define_ast_node(py::module_& m) {
    using Tree = ParseTreeData;
    py::class_<NodeTable::Ref, std::shared_ptr<NodeTable::Ref>> cls(m, "ASTNode");
    cls.def(py::init([] { return std::make_shared<NodeTable::Ref>(NodeTable::standalone()); }));
    node_field<&ASTNode::hash>(cls, "hash", [](const Tree& t, uint32_t i) { return t.id(i); });
    node_field<&ASTNode::class_name>(cls, "class_name", [](const Tree& t, uint32_t i) { return t.class_name(i); });
    node_field<&ASTNode::path>(cls, "path", [](const Tree& t, uint32_t i) { return t.path(i); });
    node_field<&ASTNode::value>(cls, "value", [](const Tree& t, uint32_t i) { return t.value(i); });
    node_field<&ASTNode::method_values>(cls, "method_values", member_map<kAccessors, 0>);
    node_field<&ASTNode::attribute_values>(cls, "attribute_values", member_map<kLabels, 0>);
    node_field<&ASTNode::method_is_vector>(cls, "method_is_vector", member_map<kAccessors, 1>);
    node_field<&ASTNode::method_is_terminal>(cls, "method_is_terminal", member_map<kAccessors, 2>);
    node_field<&ASTNode::attribute_is_vector>(cls, "attribute_is_vector", member_map<kLabels, 1>);
    node_field<&ASTNode::attribute_is_terminal>(cls, "attribute_is_terminal", member_map<kLabels, 2>);
    node_field<&ASTNode::parent>(cls, "parent", [](const Tree& t, uint32_t i) { return t.parent_id(i); });
    node_field<&ASTNode::children_order>(cls, "children_order",
                                         [](const Tree& t, uint32_t i) { return t.children_order(i); });
    node_field<&ASTNode::start_line>(cls, "start_line", [](const Tree& t, uint32_t i) { return t.start_line(i); });
    node_field<&ASTNode::start_column>(cls, "start_column",
                                       [](const Tree& t, uint32_t i) { return t.start_column(i); });
    node_field<&ASTNode::stop_line>(cls, "stop_line", [](const Tree& t, uint32_t i) { return t.stop_line(i); });
    node_field<&ASTNode::stop_column>(cls, "stop_column", [](const Tree& t, uint32_t i) { return t.stop_column(i); });
    node_field<&ASTNode::rule_index>(cls, "rule_index", [](const Tree& t, uint32_t i) { return t.rule_index(i); });
    node_field<&ASTNode::child_count>(cls, "child_count", [](const Tree& t, uint32_t i) { return t.child_count(i); });
    node_field<&ASTNode::input_stream>(cls, "input_stream",
                                       [](const Tree& t, uint32_t i) { return t.input_stream(i); });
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

py::list node_views(const NodeTable& nodes) {
    py::list views(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) views[i] = py::cast(nodes.shared_ref(i));
    return views;
}

void define_parse_result(py::module_& m) {
    py::class_<ParseResult, std::shared_ptr<ParseResult>>(m, "ParseResult")
        .def(py::init<>())
        .def_property(
            "nodes", [](const ParseResult& r) { return node_views(r.nodes); },
            [](ParseResult& r, const std::vector<NodeTable::Ref>& nodes) {
                std::vector<ASTNode> records;
                records.reserve(nodes.size());
                for (const NodeTable::Ref& node : nodes) records.push_back(node.record());
                r.nodes = NodeTable(std::move(records));
            })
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
                // The parse works on its own data only: other threads of the
                // interpreter run meanwhile.
                auto result = std::make_shared<ParseResult>();
                {
                    py::gil_scoped_release release;
                    *result = builder.parse(input, rule, trace, error_recovery);
                }
                return result;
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
