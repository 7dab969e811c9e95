// The parse tree as the host sees it (syntax_bridge): TreeNode, TerminalNode,
// ErrorNode and Token are views of the engine's tree, made only when the
// host asks for a node; the walker walks a tree with a host listener; and the
// context functions over the native tree (utils_cpp).
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/parser_trees.hpp"
#include "bindings/value_caster.hpp"
#include "native_syntax/ast_builder/node_table.hpp"
#include "parser/contexts/context_functions.hpp"
#include "parser/tree/native_adapter.hpp"
#include "parser/tree/node_objects.hpp"
#include "parser/tree/tree_walker.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {

// The conversion of a single node that the node lists, the host listener, member lookup and the
// node map share, so they show a node to the host in the same way.
py::object node_py(const ParseNode& node) { return from_value(node_value(node)); }

py::list nodes_py(const NodeList& nodes) {
    py::list out;
    for (const auto& n : nodes) out.append(node_py(n));
    return out;
}

HostListener::HostListener(py::object listener) : listener_(std::move(listener)) {}
// This hook and the next two are looked up at each call and have to exist on the host listener; a
// missing one raises AttributeError and ends the walk. The hooks for single rules are optional.
void HostListener::enterEveryRule(const ParseNode& n) { listener_.attr("enterEveryRule")(node_py(n)); }
void HostListener::exitEveryRule(const ParseNode& n) { listener_.attr("exitEveryRule")(node_py(n)); }
void HostListener::visitTerminal(const ParseNode& n) { listener_.attr("visitTerminal")(node_py(n)); }
// Enter and exit keep separate maps because the key is the bare rule name; with one map, the enter
// handler found first would also be called on exit.
void HostListener::enterRule(const ParseNode& n, std::string_view rule) { call(enter_, "enter", n, rule); }
void HostListener::exitRule(const ParseNode& n, std::string_view rule) { call(exit_, "exit", n, rule); }

void HostListener::call(std::unordered_map<std::string, py::object>& handlers, const char* prefix, const ParseNode& n,
                        std::string_view rule) {
    // Handlers are looked up once per rule. For prefix enter and rule Select the first node asks
    // the listener for enterSelect, and later nodes of that rule find the result in the map.
    // walk_node makes a new HostListener per walk, so a method added to the listener in mid-walk
    // may go unnoticed until the next one.
    auto it = handlers.find(std::string(rule));
    if (it == handlers.end()) {
        std::string name = prefix + std::string(rule);
        // A missing method is stored as None, so rules the listener does not handle cost one
        // attribute lookup and not one per node.
        it = handlers.emplace(std::string(rule), py::getattr(listener_, name.c_str(), py::none())).first;
    }
    // The stored None is false, which skips the call and also spares making a host view of the
    // node.
    if (py::bool_(it->second)) it->second(node_py(n));
}

namespace {

using ASTNode = native_syntax::NodeTable::Ref;  // the interpreter's ASTNode: a view of a record

std::pair<std::string, std::string> node_data_arg(const py::object& data) {
    py::sequence seq = data.cast<py::sequence>();
    // The length is checked before the elements are read. Any sequence of two will do, a list as
    // well as a tuple.
    if (seq.size() != 2) throw TypeError("cpp_node_data must be a pair (text, class name)");
    return {seq[0].cast<std::string>(), seq[1].cast<std::string>()};
}

// What a member name answers: a node, a list of nodes or None.
py::object member_result(const MemberValue& m) {
    // The order of the tests matters: the empty case has to be settled before front() is called.
    // An empty list member answers with an empty list, an empty single member with None.
    if (!m.usable()) return py::none();
    if (m.nodes.empty()) return m.is_vector ? py::object(py::list()) : py::none();
    // Being terminal outranks being a list: a terminal member that holds three nodes answers with
    // the first one.
    if (m.is_terminal || !m.is_vector) return node_py(m.nodes.front());
    return nodes_py(m.nodes);
}

// A value text read as a reference: the nodes of an id array, the node of a
// bare id, None for any other JSON.
py::object resolution(const MemberValue& m) {
    switch (m.shape) {
        case MemberShape::Nodes: return nodes_py(m.nodes);
        // Text that is not a list of ids may still be a bare id, so these two shapes look at
        // m.bare, which tests false when there is no node to give.
        case MemberShape::NotJson:
        case MemberShape::Unhashable: return m.bare ? node_py(m.bare) : py::none();
        default: return py::none();
    }
}

// Every name of the source gets an entry, with None where the text does not resolve. As this goes
// through resolution and not member_result, a terminal list shows all its nodes here, while
// attribute access gives the first.
py::dict resolved_members(const ParseNode& node, MemberSource source) {
    py::dict out;
    for (std::string_view name : node.member_names(source))
        out[py::str(std::string(name))] = resolution(node.member(name, source));
    return out;
}

py::object tree_node_getattr(const TreeNodeObject& self, const std::string& name) {
    // Python calls this only after normal lookup has failed, so bound properties such as text take
    // precedence. An unknown name answers None instead of raising, with the effect that hasattr is
    // true for any name on a tree node.
    ParseNode node = self.node();
    // Accessors are tried before labels, so an accessor wins when both have the same name. An
    // accessor comes back as a function to call, a label as the value itself.
    MemberValue accessor = node.member(name, MemberSource::Accessor);
    if (accessor.found) {
        if (accessor.usable() && accessor.nodes.empty() && accessor.is_vector) {
            // An empty list accessor gives a new list on every call.
            return py::cpp_function([] { return py::list(); });
        }
        // The result is worked out when the attribute is read and captured, so repeated calls of
        // the function obtained here return the same object.
        py::object result = member_result(accessor);
        return py::cpp_function([result] { return result; });
    }
    MemberValue label = node.member(name, MemberSource::Label);
    if (label.found) return member_result(label);
    return py::none();
}

// Splits a safe_get step into its name and whether to call it: "expr()" gives expr and true,
// "start" gives start and false.
std::pair<std::string, bool> split_step(const std::string& step) {
    if (step.size() >= 2 && step.ends_with("()")) return {step.substr(0, step.size() - 2), true};
    return {step, false};
}

py::object safe_get(py::object current, const py::args& steps, const py::object& default_value) {
    for (py::handle step : steps) {
        auto [name, call] = split_step(step.cast<std::string>());
        // A failing attribute read counts as None and leads to the default. This also covers a
        // previous step whose call returned None, since the lookup then runs on None itself.
        current = py::getattr(current, name.c_str(), py::none());
        // Tested before the call, so None is not called. The value of a call is not tested in the
        // same step: if the last step is "expr()" and the call gives None, the result is None and
        // not the default.
        if (current.is_none()) return default_value;
        if (call) current = current();
    }
    return current;
}

// A node without a native record behind it answers None.
py::object native_record_py(const ParseNode& node) {
    NativeRecord record = native_record_of(node);
    return record ? py::cast(record) : py::none();
}

// Builds views for the whole tree at each read of _node_map, so the cost grows with the tree and a
// caller in a loop should keep the dict.
py::dict node_map(const ParseTree& tree) {
    py::dict out;
    for (uint32_t i = 0; i < tree.size(); ++i) out[py::str(tree.id(i))] = node_py(tree.node(i));
    return out;
}

// The engine's own listeners are walked directly, without a host call per node.
void walk_node(const py::object& listener, const py::object& node) {
    // Error leaves are passed over without telling the listener.
    if (py::isinstance<ErrorNodeObject>(node)) return;
    const bool native = py::isinstance<ParseTreeListener>(listener);
    // The type is compared by name, so a host class called TerminalNode counts as a leaf too. It
    // has no engine node, which leaves the variable below empty.
    if (py::str(py::type::of(node).attr("__name__")).cast<std::string>() == "TerminalNode") {
        ParseNode leaf = py::isinstance<TerminalNodeObject>(node) ? node.cast<const TerminalNodeObject&>().node() : ParseNode();
        // The direct call needs both an engine listener and an engine node. If either is missing,
        // visitTerminal is called through Python with the object that was passed in.
        if (native && leaf) listener.cast<ParseTreeListener&>().visitTerminal(leaf);
        else listener.attr("visitTerminal")(node);
        return;
    }
    // An object that does not lead to a tree node is refused before the listener hears of
    // anything.
    ParseNode start = node_of(to_value(node));
    if (!start) throw TypeError("ParseTreeWalkerCpp walks the bridge's tree nodes");
    if (native) return walk_tree(listener.cast<ParseTreeListener&>(), start);
    HostListener host(listener);
    walk_tree(host, start);
}

// Holds no state. It gives the host an object with walk and _walk_node, which both go straight to
// walk_node.
struct ParseTreeWalkerCpp {};

// ---------------------------------------------------------------- utils_cpp

void find_ast_nodes(const py::object& root, const std::string& root_path, py::list& out) {
    // An explicit stack replaces recursion, so deep nesting uses heap and not call stack. For
    // {"a": [n1, n2]} with an empty root path the result is ("a[0]", n1) and ("a[1]", n2).
    std::vector<std::pair<py::object, std::string>> stack{{root, root_path}};
    // An empty path adds no leading dot: the key a stays "a" at the root and becomes "x.a" below
    // x. List positions are appended without a dot.
    auto join = [](const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; };
    while (!stack.empty()) {
        // Moved out before pop_back, which destroys the entry on the stack.
        auto [obj, path] = std::move(stack.back());
        stack.pop_back();
        // A node is reported and not entered, so nodes beneath it are not listed. This has to
        // precede the __iter__ test below, because a TreeNode answers None for unknown names and
        // would pass it.
        if (py::isinstance<ASTNode>(obj) || py::isinstance<TreeNodeObject>(obj)) {
            out.append(py::make_tuple(path, obj));
            continue;
        }
        std::vector<std::pair<py::object, std::string>> inner;
        if (py::isinstance<py::dict>(obj)) {
            for (auto [k, v] : obj.cast<py::dict>())
                inner.emplace_back(py::reinterpret_borrow<py::object>(v), join(path, py::str(k).cast<std::string>()));
        } else if (py::isinstance<py::bool_>(obj) || py::isinstance<py::int_>(obj) || py::isinstance<py::str>(obj)) {
            // Plain values hold no nodes. A str must be caught here: it is iterable and its
            // characters are strs again, so the loop would not end.
            continue;
        } else if (!obj.is_none() && !py::isinstance<py::bytes>(obj) && !py::isinstance<py::float_>(obj) &&
                   py::hasattr(obj, "__iter__")) {
            // Covers lists, tuples, sets and other iterables; a generator is used up by the
            // search.
            size_t i = 0;
            for (py::handle item : obj) inner.emplace_back(py::reinterpret_borrow<py::object>(item), path + "[" + std::to_string(i++) + "]");
        } else {
            // None, bytes, floats and objects without __iter__ end here, so one such value in the
            // structure stops the whole search with an exception.
            throw ApplicationException("UNKNOWN-OBJECT", "Unknown object: " + py::str(obj).cast<std::string>());
        }
        // Pushed in reverse so that the first child is popped first and handled with everything
        // beneath it before the second. The results thus follow the order of the input.
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) stack.push_back(std::move(*it));
    }
}

// Bounds the recursion between converted and attribute_dict, so objects that reach themselves
// through dict values end in an ApplicationException and not in an exhausted call stack.
constexpr int kMaxDictDepth = 64;

// Declared ahead because converted and attribute_dict call each other.
py::object attribute_dict(const py::object& node, int depth);

// Rebuilds dicts and lists and hands back anything else as the same object. An object is expanded
// when it is a dict value: {"a": obj} gives a dict for obj, [obj] keeps obj, and [{"a": obj}]
// expands it again.
py::object converted(const py::object& value, int depth) {
    if (py::isinstance<py::dict>(value)) {
        py::dict out;
        for (auto [k, v] : value.cast<py::dict>()) {
            py::object item = py::reinterpret_borrow<py::object>(v);
            // Classes are left out because they have a __dict__ too and would be spread into their
            // members. Values without __dict__, nested dicts and lists among them, are put in as
            // they are.
            out[k] = py::hasattr(item, "__dict__") && !py::isinstance<py::type>(item) ? attribute_dict(item, depth + 1) : item;
        }
        return out;
    }
    if (py::isinstance<py::list>(value)) {
        py::list out;
        for (py::handle item : value) out.append(converted(py::reinterpret_borrow<py::object>(item), depth + 1));
        return out;
    }
    return value;
}

py::object attribute_dict(const py::object& node, int depth) {
    if (depth > kMaxDictDepth)
        throw ApplicationException("AST-NODE-TOO-DEEP", "Objects nested deeper than " + std::to_string(kMaxDictDepth));
    // A native record has its own conversion, so its attributes are not read one by one through
    // Python.
    if (py::isinstance<ASTNode>(node)) return from_value(native_record_dict(node.cast<const ASTNode&>().record()));
    py::dict out;
    // dir also lists what the class defines, so public methods appear in the result as bound
    // methods. Names with a leading underscore are dropped below.
    for (py::handle name : py::module_::import("builtins").attr("dir")(node)) {
        std::string key = name.cast<std::string>();
        if (key.starts_with("_")) continue;
        out[name] = converted(node.attr(name), depth);
    }
    return out;
}

// What token and error leaves answer alike: their text and class name, the
// node that listed them, and no children.
template <class Leaf>
void add_leaf_members(py::class_<Leaf, Object, std::shared_ptr<Leaf>>& cls) {
    // Added to both leaf classes from one template so that their answers cannot drift apart.
    // _parent can be assigned while parentCtx reads the same value without a setter, and children
    // gives a new empty list at each read.
    cls.def_property_readonly("text", [](const Leaf& l) { return l.text(); })
        .def_property_readonly("class_name", [](const Leaf& l) { return l.class_name(); })
        .def_property_readonly("parentCtx", [](const Leaf& l) { return from_value(l.parent()); })
        .def_property(
            "_parent", [](const Leaf& l) { return from_value(l.parent()); },
            [](Leaf& l, const Value& parent) { l.set_parent(parent); })
        .def_property_readonly("children", [](const Leaf&) { return py::list(); })
        .def("getText", [](const Leaf& l) { return l.text(); })
        .def("getChildCount", [](const Leaf&) { return 0; })
        .def("getChild", [](const Leaf&, int64_t) { return py::none(); }, py::arg("i"));
}

void bind_views(py::module_& m) {
    py::class_<TokenObject, Object, std::shared_ptr<TokenObject>>(m, "Token")
        .def(py::init<int64_t, int64_t>(), py::arg("line"), py::arg("column"))
        .def_property_readonly("line", &TokenObject::line)
        .def_property_readonly("column", &TokenObject::column);

    // Turns an absent position into None and a present one into a new Token at each read. The
    // properties below capture it by value because they outlive this function.
    auto token = [](std::optional<TokenPosition> p) -> py::object {
        return p ? py::cast(std::make_shared<TokenObject>(p->line, p->column)) : py::none();
    };
    // There is no constructor, so the host gets tree nodes from build_tree and from other nodes.
    // Names bound here hide a grammar member of the same name, as __getattr__ is then not asked.
    py::class_<TreeNodeObject, Object, std::shared_ptr<TreeNodeObject>>(m, "TreeNode")
        .def_property_readonly("hash", [](const TreeNodeObject& t) { return t.node().id(); })
        .def_property_readonly("text", [](const TreeNodeObject& t) { return t.node().text(); })
        .def_property_readonly("class_name", [](const TreeNodeObject& t) { return std::string(t.node().class_name()); })
        .def_property_readonly("path", [](const TreeNodeObject& t) { return t.node().path(); })
        .def_property_readonly("start", [token](const TreeNodeObject& t) { return token(t.node().start()); })
        .def_property_readonly("stop", [token](const TreeNodeObject& t) { return token(t.node().stop()); })
        .def_property_readonly("parentCtx", [](const TreeNodeObject& t) { return node_py(t.node().parent()); })
        .def_property_readonly("children", [](const TreeNodeObject& t) { return nodes_py(t.node().children()); })
        .def_property_readonly("method_values",
                               [](const TreeNodeObject& t) { return resolved_members(t.node(), MemberSource::Accessor); })
        .def_property_readonly("attribute_values",
                               [](const TreeNodeObject& t) { return resolved_members(t.node(), MemberSource::Label); })
        .def_property_readonly("_cpp_node", [](const TreeNodeObject& t) { return native_record_py(t.node()); })
        .def_property_readonly("_node_map", [](const TreeNodeObject& t) { return node_map(*t.tree()); })
        .def("getText", [](const TreeNodeObject& t) { return t.node().text(); })
        .def("getRuleIndex", [](const TreeNodeObject& t) { return t.node().rule_index(); })
        .def("getChild",
             [](const TreeNodeObject& t, int64_t i) { return i < 0 ? py::none() : node_py(t.node().child(static_cast<size_t>(i))); },
             py::arg("i"))
        .def("getChildCount", [](const TreeNodeObject& t) { return t.node().child_count(); })
        .def("getInputStream", [](const TreeNodeObject& t) { return t.node().input_stream(); })
        .def(
            "safe_get",
            [](const py::object& self, const py::args& steps, const py::object& default_value) {
                // self is taken as a Python object so that the steps go through ordinary attribute
                // lookup, which covers bound properties as well as __getattr__.
                return safe_get(self, steps, default_value);
            },
            py::arg("default") = py::none())
        .def("hasattr", [](const TreeNodeObject& t, const std::string& expr) { return t.node().has(expr); },
             py::arg("attr_expr"))
        .def(
            "_resolve_node_reference",
            [](const TreeNodeObject& t, const py::object& text) -> py::object {
                // Anything but a str answers None without an error; a str is resolved against the
                // ids of this node's own tree.
                if (!py::isinstance<py::str>(text)) return py::none();
                return resolution(decode_reference(*t.tree(), text.cast<std::string>()));
            },
            py::arg("hash_or_hashes"))
        .def("__getattr__", &tree_node_getattr);

    py::class_<TerminalNodeObject, Object, std::shared_ptr<TerminalNodeObject>> terminal(m, "TerminalNode");
    terminal
        .def(py::init([](const py::object& data, const py::object& symbol) {
                 auto [text, class_name] = node_data_arg(data);
                 std::optional<TokenPosition> at;
                 // Without a symbol the position stays empty. Anything else has to be a Token, or
                 // the cast raises.
                 if (!symbol.is_none()) {
                     const auto& t = symbol.cast<const TokenObject&>();
                     at = TokenPosition{static_cast<int32_t>(t.line()), static_cast<int32_t>(t.column())};
                 }
                 return std::make_shared<TerminalNodeObject>(text, class_name, at);
             }),
             py::arg("cpp_node_data"), py::arg("symbol") = py::none())
        .def_property_readonly("symbol", [](const TerminalNodeObject& t) {
            return std::make_shared<TokenObject>(t.symbol().line, t.symbol().column);
        });
    add_leaf_members(terminal);

    py::class_<ErrorNodeObject, Object, std::shared_ptr<ErrorNodeObject>> error(m, "ErrorNode");
    error.def(py::init([](const py::object& data) {
                  auto [text, class_name] = node_data_arg(data);
                  return std::make_shared<ErrorNodeObject>(text, class_name);
              }),
              py::arg("cpp_node_data"));
    add_leaf_members(error);

    py::class_<ParseTreeWalkerCpp>(m, "ParseTreeWalkerCpp")
        .def(py::init<>())
        .def("walk", [](const ParseTreeWalkerCpp&, const py::object& listener, const py::object& root) { walk_node(listener, root); },
             py::arg("listener"), py::arg("root_node"))
        .def("_walk_node", [](const ParseTreeWalkerCpp&, const py::object& listener, const py::object& node) { walk_node(listener, node); },
             py::arg("listener"), py::arg("node"));

    m.def(
        "build_tree",
        [](const std::vector<NativeRecord>& cpp_nodes) -> py::object {
            // None converts to an empty record, which has no fields to read.
            for (const NativeRecord& record : cpp_nodes)
                if (record == nullptr) throw py::attribute_error("'NoneType' object has no attribute 'hash'");
            // Reached after all records have been checked, so a None in the list raises before any
            // tree is built.
            std::shared_ptr<ParseTree> tree = build_native_tree(cpp_nodes);
            // The local pointer ends with this call, so the returned root view itself has to keep
            // the tree alive.
            return node_py(tree->root());
        },
        py::arg("cpp_nodes"));
}

void bind_utils_cpp(py::module_& parser) {
    py::module_ m = submodule(parser, "utils_cpp");
    // The hash, text and class name functions here share the general context functions and fix the
    // reading to Native.
    m.def("get_hash_cpp", [](const Value& ctx) { return context_hash(NodeReading::Native, ctx); }, py::arg("ctx"));
    m.def("get_text_cpp",
          [](const Value& ctx, bool escaped) { return context_text(NodeReading::Native, ctx, escaped); },
          py::arg("ctx"), py::arg("escaped") = false);
    m.def("get_class_name_cpp", [](const Value& ctx) { return context_class_name(NodeReading::Native, ctx); },
          py::arg("ctx"));
    m.def("raise_if_feature_used_still_id_cpp", [](const Value& v) { return raise_if_feature_used_still_id(v); },
          py::arg("value"));
    m.def(
        "_cc",
        [](const Value& arr) {
            if (!arr.is_sequence()) throw TypeError("arr must be a list, not " + arr.type_name());
            std::string out;
            // Joins with a dash in front of each element except the first: [1, 2, 3] gives
            // "1-2-3", and an empty list gives an empty str.
            for (size_t i = 0; i < arr.items().size(); ++i) out += (i ? "-" : "") + py_str(arr.items()[i]);
            return out;
        },
        py::arg("arr"));
    m.def(
        "find_ast_nodes",
        [](const py::object& obj, const std::string& path) {
            py::list out;
            find_ast_nodes(obj, path, out);
            return out;
        },
        py::arg("obj"), py::arg("path") = "");
    // Starts the depth count at 0; it grows as converted goes down through dict values and list
    // items.
    m.def("ast_node_to_dict", [](const py::object& node) { return attribute_dict(node, 0); }, py::arg("node"));
}

void bind(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    // The views go into syntax_bridge, while utils_cpp is made beside it, directly under parser.
    py::module_ bridge = submodule(parser, "syntax_bridge");
    bind_views(bridge);
    bind_utils_cpp(parser);
}

}  // namespace

void bind_parser_tree(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
