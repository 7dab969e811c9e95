// The statement listener and the debug trace listener for the host: their
// constructors, fields and the methods the host calls, and the module
// functions of the listener module. Nodes arrive as the bridge's tree views;
// records leave as dictionaries.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/parse_scopes_adapter.hpp"
#include "bindings/parser_trees.hpp"
#include "bindings/value_caster.hpp"
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/debug_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/properties.hpp"
#include "parser/tree/node_objects.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {

namespace {

using L = CustomOlvexListener;

// The tree node a host value stands for; absent for None.
ParseNode node_arg(const Value& v) {
    // None passes as an absent node and is no error here; the engine function that receives it has
    // to cope with it.
    if (v.is_none()) return ParseNode();
    // The bridge's views are tried first, then the engine's own terminal and error node objects.
    if (ParseNode node = node_of(v)) return node;
    // Each dynamic_cast gives null for an object of another class, so such an object falls through
    // to the TypeError below.
    if (v.is_object()) {
        if (auto* t = dynamic_cast<const TerminalNodeObject*>(v.as_object().get())) return t->node();
        if (auto* e = dynamic_cast<const ErrorNodeObject*>(v.as_object().get())) return e->node();
    }
    throw TypeError("expected a node of the bridge's tree, not " + v.type_name());
}

// None as a whole means no nodes, yet None inside the list is kept as an absent node so that
// positions stay aligned: [a, None, b] gives three entries, the second absent. One item of the
// wrong kind refuses the whole list.
NodeList nodes_arg(const Value& v) {
    NodeList out;
    if (v.is_none()) return out;
    if (!v.is_sequence()) throw TypeError("param_contexts must be a list of nodes");
    for (const Value& item : v.items()) out.push_back(node_arg(item));
    return out;
}

// Converts an optional enum argument with three outcomes: None gives nullopt, a recognised member
// gives that member, and anything else throws, with `what` naming the argument in the message.
template <class E>
std::optional<E> member_arg(const Value& v, const char* what) {
    // None has to be handled before the lookup, because below an empty lookup result means a wrong
    // value, not a missing one.
    if (v.is_none()) return std::nullopt;
    if (std::optional<E> e = enum_from_value<E>(v)) return e;
    throw TypeError(std::string(what) + " must be a member of " + enum_info<E>().name + ", not " + py_repr(v));
}

// The way out that mirrors member_arg: a present clause leaves as its enum member, an absent one
// as a default Value.
Value clause_value(const std::optional<QueryClauseEnum>& c) { return c ? enum_value(*c) : Value(); }

void bind_listener_classes(py::module_& m) {
    // The base has to be registered before the two listeners, since pybind11 refuses a class whose
    // declared base it does not know. It has no constructor here, so the host cannot create one
    // directly.
    py::class_<ParseTreeListener>(m, "EngineTreeListener");

    // The two keep_alive policies hold the global state and the debug sink (arguments 2 and 3,
    // with the listener as 1) for as long as the listener lives. The listener takes both by
    // reference, so without them the host could drop either one and leave it dangling.
    // `debug_mode` is accepted so that callers may pass it, but its value is not used.
    py::class_<L, ParseTreeListener>(m, "CustomOlvexListener")
        .def(py::init([](GlobalListenerState& state, DebugSink& sink, const Value& trace, bool,
                         const py::object& contexts) {
                 return std::make_unique<L>(state, sink, trace, scopes_from_py(contexts));
             }),
             py::arg("global_state"), py::arg("antlr_debugger"), py::arg("antlr_trace") = py::none(),
             py::arg("debug_mode") = false, py::arg("parser_rule_contexts") = py::none(), py::keep_alive<1, 2>(),
             py::keep_alive<1, 3>())
        .def_property_readonly("global_state", &L::global_state, py::return_value_policy::reference_internal)
        .def_property_readonly("antlr_debugger", &L::antlr_debugger, py::return_value_policy::reference_internal)
        .def_property_readonly("antlr_trace", [](const L& l) { return view_of(l.antlr_trace()); })
        .def_property_readonly("parser_rule_contexts", [](const L& l) { return scopes_to_py(l.parser_rule_contexts()); })
        .def("get_class_name", [](const L& l, const Value& ctx) { return l.parser_rule_contexts()->get_class_name(ctx); },
             py::arg("ctx"))
        .def("get_hash", [](const L& l, const Value& ctx) { return l.parser_rule_contexts()->get_hash(ctx); }, py::arg("ctx"))
        .def("get_text", [](const L& l, const Value& ctx) { return l.parser_rule_contexts()->get_text(ctx); }, py::arg("ctx"))
        .def("raise_if_feature_used_still_id", &L::raise_if_feature_used_still_id, py::arg("value"))
        .def_readwrite("query_num", &L::query_num)
        .def_readwrite("_declaration_counter", &L::declaration_counter)
        .def_property(
            "_current_query_clause", [](const L& l) { return clause_value(l.current_query_clause); },
            [](L& l, const Value& v) { l.current_query_clause = member_arg<QueryClauseEnum>(v, "_current_query_clause"); })
        .def_property_readonly("_query_clause_stack",
                               [](const L& l) {
                                   // A fresh list on each read: appending to it on the host does
                                   // not change the listener's stack. Entries without a clause are
                                   // kept, so the length equals the stack's depth.
                                   Value out = Value::list();
                                   for (const auto& c : l.query_clause_stack) out.items().push_back(clause_value(c));
                                   return out;
                               })
        .def("enterEveryRule", [](L& l, const Value& ctx) { l.enterEveryRule(node_arg(ctx)); }, py::arg("ctx"))
        .def("append_action", &L::append_action, py::arg("action"))
        .def(
            "_register_feature",
            [](L& l, const Value& ctx, const std::string& function, const Value& params, const Value& token_hash,
               const Value& additional_params, const Value& form, const Value& chaining, const Value& details,
               const Value& param_contexts) {
                // All arguments are converted before register_feature runs, so a bad node or enum
                // member raises TypeError with nothing registered. `token_hash` is more lenient: a
                // value that is not text, such as 5, counts as absent and raises nothing.
                // Designated initializers must follow the order in which the struct declares its
                // fields.
                l.register_feature(node_arg(ctx),
                                   {.function = function,
                                    .params = params,
                                    .token_hash = token_hash.is_text() ? std::optional(token_hash.as_str()) : std::nullopt,
                                    .additional_params = additional_params,
                                    .stylistic_form = member_arg<StylisticFormEnum>(form, "stylistic_form"),
                                    .chaining_operator = member_arg<ChainingOperatorEnum>(chaining, "chaining_operator"),
                                    .stylistic_details = details,
                                    .param_contexts = nodes_arg(param_contexts)});
            },
            py::arg("ctx"), py::arg("function"), py::arg("params"), py::arg("token_hash") = py::none(),
            py::arg("additional_params") = py::none(), py::arg("stylistic_form") = py::none(),
            py::arg("chaining_operator") = py::none(), py::arg("stylistic_details") = py::none(),
            py::arg("param_contexts") = py::none())
        .def("_register_literal",
             [](L& l, const Value& ctx, const Value& additional) { l.register_literal(node_arg(ctx), additional); },
             py::arg("ctx"), py::arg("additional_params") = py::none())
        .def(
            "get_feature_full_name",
            [](const L& l, const Value& ctx, const std::optional<std::string>& ns) {
                // A namespace of None arrives as an empty optional, which stays distinct from an
                // empty string.
                return l.get_feature_full_name(node_arg(ctx), ns);
            },
            py::arg("ctx"), py::arg("namespace") = py::none())
        .def(
            "get_corresponding_function_new",
            [](const L& l, const Value& ctx) {
                // The host gets a pair whose second item is an int or None. Both branches are
                // wrapped as py::object because the conditional needs one common type. The test is
                // for presence, so a count of 0 still arrives as 0 and not as None.
                auto [function, digits] = l.get_corresponding_function_new(node_arg(ctx));
                return py::make_tuple(function, digits ? py::object(py::int_(*digits)) : py::object(py::none()));
            },
            py::arg("ctx"))
        .def(
            "get_children_by_classname",
            [](const L& l, const Value& node) {
                // Groups the children in a plain dict from class name to nodes, built anew for
                // each call; editing it does not alter the tree.
                py::dict out;
                for (const auto& [name, children] : l.get_children_by_classname(node_arg(node)))
                    out[py::str(name)] = nodes_py(children);
                return out;
            },
            py::arg("node"))
        .def(
            "properties_as_params",
            [](L& l, const Value& ctx, const std::vector<std::string>& possible) {
                // `possible` is a copy of the host's list, made by the pybind11 STL conversion, so
                // the engine cannot change the caller's list. The listener is taken as non-const
                // because properties_as_params is handed it that way.
                return view_of(properties_as_params(l, node_arg(ctx), possible));
            },
            py::arg("ctx"), py::arg("possible_properties"));

    // Here the sink is the one argument taken by reference, so a single keep_alive is enough.
    // Unlike the statement listener, which offers the host just enterEveryRule, this one also
    // exposes the exit, terminal and error node callbacks, so a host walk can drive it through a
    // whole tree.
    py::class_<DebugListener, ParseTreeListener>(m, "DebugListener")
        .def(py::init([](DebugSink& sink, const py::object& contexts) {
                 return std::make_unique<DebugListener>(sink, scopes_from_py(contexts));
             }),
             py::arg("antlr_debugger"), py::arg("parser_rule_contexts") = py::none(), py::keep_alive<1, 2>())
        .def_property_readonly("antlr_debugger", &DebugListener::antlr_debugger, py::return_value_policy::reference_internal)
        .def_property_readonly("parser_rule_contexts",
                               [](const DebugListener& d) { return scopes_to_py(d.parser_rule_contexts()); })
        .def_readonly("global_path", &DebugListener::global_path)
        .def_property_readonly("global_nodes", [](const DebugListener& d) { return view_of(d.global_nodes); })
        .def("write_log", &DebugListener::write_log, py::arg("log"))
        .def("enterEveryRule", [](DebugListener& d, const Value& ctx) { d.enterEveryRule(node_arg(ctx)); }, py::arg("ctx"))
        .def("exitEveryRule", [](DebugListener& d, const Value& ctx) { d.exitEveryRule(node_arg(ctx)); }, py::arg("ctx"))
        .def("visitTerminal", [](DebugListener& d, const Value& node) { d.visitTerminal(node_arg(node)); }, py::arg("node"))
        .def("visitErrorNode", [](DebugListener& d, const Value& node) { d.visitErrorNode(node_arg(node)); },
             py::arg("node"));
}

// Functions that take nodes are wrapped in lambdas so that their arguments pass through node_arg;
// those that take none are bound directly where their signatures allow it.
void bind_functions(py::module_& m) {
    m.def("get_canonical_type", &get_canonical_type, py::arg("type_str"));
    m.def("get_operators_that_look_like_functions", &get_operators_that_look_like_functions);
    m.def("get_bind_functions", &get_bind_functions);
    m.def(
        "safe_pop",
        [](const py::object& stack) -> py::object {
            // An empty or missing stack gives None where a list's own pop would raise IndexError.
            // Otherwise the host's object is changed in place: [1, 2] returns 2 and leaves [1]. A
            // None stored on top cannot be told apart from an empty stack by the result.
            if (stack.is_none() || py::len(stack) == 0) return py::none();
            return stack.attr("pop")();
        },
        py::arg("stack"));
    // Compares the exact class name and does not use isinstance, so a subclass with another name
    // answers False. Any object may be passed; None, whose type is NoneType, answers False too.
    m.def(
        "is_terminal_node",
        [](const py::object& node) { return py::str(py::type::of(node).attr("__name__")).cast<std::string>() == "TerminalNode"; },
        py::arg("node"));
    m.def("get_position_info", [](const Value& ctx) { return view_of(get_position_info(node_arg(ctx))); }, py::arg("ctx"));
    m.def("get_error_locations", [](const Value& ctx) { return view_of(get_error_locations(node_arg(ctx))); }, py::arg("ctx"));
    m.def("get_error_locations_2", [](const Value& ctx) { return view_of(get_error_locations_2(node_arg(ctx))); },
          py::arg("ctx"));
    m.def("_find_feature_name", [](const Value& ctx) { return find_feature_name(node_arg(ctx)); }, py::arg("ctx"));
    m.def(
        "raise_user_exception",
        [](const Value& ctx, const std::string& code, const std::string& message) {
            // The node is converted first, so a `ctx` of the wrong kind surfaces as node_arg's
            // TypeError and the requested exception is never raised.
            raise_user_exception(node_arg(ctx), code, message);
        },
        py::arg("ctx"), py::arg("code"), py::arg("message"));
    m.def(
        "raise_syntax_infringement",
        [](const Value& ctx, const std::string& code, const std::string& message) {
            raise_syntax_infringement(node_arg(ctx), code, message);
        },
        py::arg("ctx"), py::arg("code"), py::arg("message"));
    // The listener parameter is typed, so pybind11 itself refuses anything else, a DebugListener
    // included, before the body runs.
    m.def(
        "_extract_position",
        [](const CustomOlvexListener& l, const Value& item) { return view_of(extract_position(l, node_arg(item))); },
        py::arg("listener"), py::arg("item"));
}

// The engine's interpreter-side strategy, for walks of a converted runtime
// tree from the host.
void bind_engine_scopes(py::module_& parser) {
    py::module_ m = submodule(parser, "parse_scopes");
    // ParseScopes is named as the base, so it must already be registered when this line runs. The
    // shared_ptr holder lets C++ code share ownership of an instance with the host.
    py::class_<PythonContexts, ParseScopes, std::shared_ptr<PythonContexts>>(m, "EnginePythonContexts").def(py::init<>());
}

}  // namespace

// Builds the path components.parser under `core` and places parse_scopes and listener side by side
// in it. Classes are bound before functions so that the signature pybind11 writes for
// _extract_position shows the host's class name and not the C++ one.
void bind_listener(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    bind_engine_scopes(parser);
    py::module_ m = submodule(parser, "listener");
    bind_listener_classes(m);
    bind_functions(m);
}

}  // namespace velmora::bindings
