// Parse trees crossing the boundary: nodes as the host's view objects, and
// the interpreter-side runtime's parse tree converted once into the engine's
// tree, so that the statement listener sees one kind of tree on both roads.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include <string>
#include <unordered_map>

#include "parser/tree/parse_tree.hpp"
#include "parser/tree/tree_walker.hpp"

namespace velmora::bindings {

namespace py = pybind11;

py::object node_py(const ParseNode& node);
py::list nodes_py(const NodeList& nodes);

// A host listener walked by the engine's walker: enterEveryRule,
// exitEveryRule and visitTerminal are required, the "enter"/"exit" + rule
// name handlers called when present (looked up once per rule and walk).
class HostListener : public ParseTreeListener {
public:
    explicit HostListener(py::object listener);
    void enterEveryRule(const ParseNode& n) override;
    void exitEveryRule(const ParseNode& n) override;
    void visitTerminal(const ParseNode& n) override;
    void enterRule(const ParseNode& n, std::string_view rule) override;
    void exitRule(const ParseNode& n, std::string_view rule) override;

private:
    void call(std::unordered_map<std::string, py::object>& handlers, const char* prefix, const ParseNode& n,
              std::string_view rule);
    py::object listener_;
    std::unordered_map<std::string, py::object> enter_, exit_;
};

// The runtime's tree of `text` (the text its input stream holds) as node
// records like the native parser's: the same classes, members, texts and
// positions. Iterative, whatever the depth of the tree.
std::shared_ptr<ParseTree> convert_runtime_tree(py::handle root, py::handle text);

}  // namespace velmora::bindings
