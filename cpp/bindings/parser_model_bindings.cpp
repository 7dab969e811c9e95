// The parse model as the host sees it: the action records and their queries
// (antlr.models), the listener state (antlr.state), the debug sinks
// (debugger) and the native parse-context strategy (parse_scopes). Records
// cross as live views of the engine's own dicts, so an entry written through
// one holder is seen through every other.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/parse_scopes_adapter.hpp"
#include "bindings/value_caster.hpp"
#include "parser/model/antlr_actions.hpp"
#include "parser/model/debug_sinks.hpp"
#include "parser/model/feature_record.hpp"
#include "parser/model/listener_state.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {
namespace {

// Used inline by the AntlrAction accessors: a text key passes through unchanged, while another
// type stops the call with a TypeError that names it, before the action is read or written.
Value key_arg(const Value& key) {
    if (!key.is_text()) throw TypeError("key must be a str, not " + key.type_name());
    return key;
}

OlvexActionType action_type_arg(const Value& v) {
    // The enum is recognised by the address of its info object, so a member of a different enum
    // with the same index is refused. The index is then cast straight to OlvexActionType, which
    // ties the order of the registered members to the order of the C++ enumerators.
    if (v.is_enum() && v.as_enum().info == &enum_info<OlvexActionType>())
        return static_cast<OlvexActionType>(v.as_enum().index);
    throw TypeError("action_type must be a member of OlvexActionType, not " + v.type_name());
}

// set_value takes a member or its name; the other operations a member only.
AntlrSetValue context_arg(const Value& v, bool text_allowed) {
    const EnumInfo& info = antlr_set_value_info();
    // As in action_type_arg, the info address decides whether the member belongs, and its index
    // becomes the C++ value without a lookup by name.
    if (v.is_enum() && v.as_enum().info == &info) return static_cast<AntlrSetValue>(v.as_enum().index);
    if (text_allowed && v.is_str()) {
        // index_of answers with a negative number for an unknown name. A str of the right type but
        // with an unknown name therefore raises ValueError, while a value of the wrong type falls
        // through to the TypeError below.
        int index = info.index_of(v.as_str());
        if (index >= 0) return static_cast<AntlrSetValue>(index);
        throw ValueError("'" + v.as_str() + "' is not a valid AntlrSetValueEnum");
    }
    throw TypeError(std::string("context must be ") + (text_allowed ? "a str" : "a member of AntlrSetValueEnum") +
                    ", not " + v.type_name());
}

// None becomes an empty optional, meaning that no hash was given. An empty str stays a present
// hash, so the two remain distinct for the listener state.
std::optional<std::string> hash_arg(const Value& v) {
    if (v.is_none()) return std::nullopt;
    if (!v.is_text()) throw TypeError("feature_hash must be a str or None, not " + v.type_name());
    return v.as_str();
}

// Builds a new dict by index, so it keeps the record's order. Iteration, keys, repr and copy rest
// on it, which makes them snapshots: an entry added to the record afterwards does not show in a
// dict or keys view handed out earlier.
py::dict record_dict(const FeatureRecord& r) {
    py::dict out;
    for (size_t i = 0; i < r.size(); ++i) out[from_value(r.key_at(i))] = from_value(r.value_at(i));
    return out;
}

// A parsed record, seen by the host as the dict view it would see of a map:
// a live mapping of the record's own entries, equal to a dict of the same.
void bind_feature_record(py::module_& m) {
    using R = FeatureRecord;
    // The record is held through FeatureRecordPtr and names Object as its base, so Object must
    // already be registered with pybind11 when this runs, or the class definition fails at import.
    py::class_<R, Object, FeatureRecordPtr>(m, "FeatureRecord")
        .def("__len__", &R::size)
        .def("__bool__", [](const R& r) { return !r.empty(); })
        .def("__getitem__",
             [](const R& r, py::handle key) {
                 const Value* found = r.find(key_value(key));
                 // find answers with a null pointer for a missing key, which becomes a KeyError.
                 // Its text is the repr of the key, so a missing str shows with its quotes.
                 if (!found) throw py::key_error(py::repr(key).cast<std::string>());
                 return view_of(*found);
             })
        .def("__setitem__", [](R& r, py::handle key, py::handle item) { r.set(key_value(key), to_value(item)); })
        .def("__delitem__",
             [](R& r, py::handle key) {
                 if (!r.erase(key_value(key))) throw py::key_error(py::repr(key).cast<std::string>());
             })
        .def("__contains__",
             [](const R& r, py::handle key) -> bool {
                 // The key is converted without being required to be hashable, and find is reached
                 // only if it is. An unhashable key such as a list thus answers False instead of
                 // going into the lookup.
                 Value k = to_value(key);
                 return k.hashable() && r.find(k) != nullptr;
             })
        .def("__iter__", [](const R& r) { return py::iter(record_dict(r).attr("keys")()); })
        .def("__eq__", [](const FeatureRecordPtr& r, py::handle other) { return Value(r) == to_value(other); })
        .def("__ne__", [](const FeatureRecordPtr& r, py::handle other) { return !(Value(r) == to_value(other)); })
        .def("__repr__", [](const R& r) { return py::repr(record_dict(r)).cast<std::string>(); })
        .def("keys", [](const R& r) { return record_dict(r).attr("keys")(); })
        .def("values",
             [](const R& r) {
                 // The list itself is new and does not follow later insertions or removals, but
                 // its elements come from view_of, just as in __getitem__.
                 py::list out;
                 for (size_t i = 0; i < r.size(); ++i) out.append(view_of(r.value_at(i)));
                 return out;
             })
        .def("items",
             [](const R& r) {
                 // Same rule as values: a fresh list of pairs, where the key is converted by
                 // from_value and the value is handed out through view_of.
                 py::list out;
                 for (size_t i = 0; i < r.size(); ++i) out.append(py::make_tuple(from_value(r.key_at(i)), view_of(r.value_at(i))));
                 return out;
             })
        .def(
            "get",
            [](const R& r, py::handle key, py::object fallback) {
                Value k = to_value(key);
                // An unhashable key skips the lookup and gives the fallback, in line with
                // __contains__. A stored None is still found, because the test is on the pointer
                // and not on the value.
                const Value* found = k.hashable() ? r.find(k) : nullptr;
                return found ? view_of(*found) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .def("pop",
             [](R& r, py::handle key, py::args fallback) {
                 Value k = key_value(key);
                 const Value* found = r.find(k);
                 if (!found) {
                     // The default arrives as variable arguments so that leaving it out differs
                     // from passing None: pop(k, None) answers None for a missing key, while
                     // pop(k) raises KeyError.
                     if (fallback.size() > 0) return py::object(fallback[0]);
                     throw py::key_error(py::repr(key).cast<std::string>());
                 }
                 // found points into the record, so the value has to be converted before the
                 // erase; afterwards the pointer would refer to a removed entry.
                 py::object out = from_value(*found);
                 r.erase(k);
                 return out;
             })
        .def(
            "setdefault",
            [](R& r, py::handle key, py::handle fallback) {
                Value k = key_value(key);
                // A present key keeps its value, even if that value is None. The second lookup
                // below then finds an entry in both cases, and the host gets a view of what the
                // record stores and not of the fallback it passed in.
                if (r.find(k) == nullptr) r.set(k, to_value(fallback));
                return view_of(*r.find(k));
            },
            py::arg("key"), py::arg("default") = py::none())
        .def("update",
             [](R& r, py::args args, py::kwargs kwargs) {
                 for (auto arg : args) {
                     // py::dict takes a dict as it is and builds one from another mapping or from
                     // an iterable of pairs. A record passed to its own update is thus copied
                     // before the writes begin.
                     py::dict d = py::dict(py::reinterpret_borrow<py::object>(arg));
                     for (auto [k, val] : d) r.set(key_value(k), to_value(val));
                 }
                 // Keywords come last and win over the positional arguments: update({'a': 1}, a=2)
                 // leaves a at 2. Entries are written one by one, so an error part way keeps those
                 // already set.
                 for (auto [k, val] : kwargs) r.set(key_value(k), to_value(val));
             })
        .def("clear", [](R& r) { r.clear_values(); })
        .def("copy", [](const R& r) { return record_dict(r); })
        .def("model_dump", [](const R& r) { return from_value(r.to_dict()); });
    // Registration makes isinstance(record, MutableMapping) true but adds no mixin methods, so a
    // mapping method exists on the record only if it is defined above.
    py::module_::import("collections.abc").attr("MutableMapping").attr("register")(m.attr("FeatureRecord"));
}

// The name serves the error text alone. None becomes an empty optional, while an empty str stays a
// present value.
std::optional<std::string> optional_text_arg(const py::object& o, const char* name) {
    if (o.is_none()) return std::nullopt;
    if (!py::isinstance<py::str>(o)) throw TypeError(std::string(name) + " must be a str or None");
    return o.cast<std::string>();
}

// Collects the host's actions as shared pointers, so the C++ list and the host refer to the same
// objects. The vector is complete before the caller gets it, which means that a wrong item in an
// assignment to actions leaves the old list in place.
std::vector<AntlrActionPtr> action_list_arg(const py::iterable& actions) {
    std::vector<AntlrActionPtr> out;
    for (py::handle item : actions) {
        // Checked ahead of the cast so that the error can name the offending type instead of being
        // pybind11's general cast failure.
        if (!py::isinstance<AntlrAction>(item))
            throw TypeError("actions must hold AntlrAction, not " + py::str(py::type::of(item).attr("__name__")).cast<std::string>());
        out.push_back(item.cast<AntlrActionPtr>());
    }
    return out;
}

// Gives a new list on each read, holding the shared actions. Appending to it does not change the
// AntlrActions; the host has to assign the list back to the property for that. Editing an action
// taken from it does show in the engine.
py::list action_objects(const AntlrActions& actions) {
    py::list out;
    for (const auto& a : actions.actions) out.append(py::cast(a));
    return out;
}

// Iteration over the live list: each step reads the list as it is then.
struct ActionIterator {
    // Shares ownership, so the list outlives the host's own reference for as long as an iterator
    // over it is in use.
    std::shared_ptr<AntlrActions> actions;
    // A position and not a vector iterator, because a vector iterator would be invalidated when
    // the list grows or is replaced between two steps.
    size_t next = 0;
    py::object predicate;  // none: every action
};

void bind_models(py::module_& parser) {
    py::module_ m = submodule(parser, "antlr_models");

    py::class_<ParserOpts>(m, "ParserOpts")
        .def(py::init<bool>(), py::arg("debug") = false)
        .def_readwrite("debug", &ParserOpts::debug)
        .def("__eq__", [](const ParserOpts& a, py::handle b) {
            // The type test comes first so that comparing with an unrelated object answers False
            // instead of failing in the cast.
            return py::isinstance<ParserOpts>(b) && a == b.cast<const ParserOpts&>();
        })
        .def("__repr__", [](const ParserOpts& o) { return std::string("ParserOpts(debug=") + (o.debug ? "True" : "False") + ")"; });

    bind_feature_record(m);

    // The holder is the same shared pointer type that AntlrActions stores, so an action changed
    // through the host is changed in each list that contains it.
    py::class_<AntlrAction, AntlrActionPtr>(m, "AntlrAction")
        .def(py::init([](const Value& data) { return std::make_shared<AntlrAction>(data); }), py::arg("data"))
        .def_property(
            "data", [](const AntlrAction& a) { return view_of(a.data()); },
            [](AntlrAction& a, const Value& data) { a.set_data(data); })
        .def("get", [](const AntlrAction& a, const Value& key, const Value& d) { return view_of(a.get(key_arg(key), d)); },
             py::arg("key"), py::arg("default") = py::none())
        .def("__setitem__", [](AntlrAction& a, const Value& key, const Value& v) { a.set(key_arg(key), v); })
        .def("get_action_type", [](const AntlrAction& a) { return from_value(enum_value(a.get_action_type())); })
        .def("get_property",
             [](const AntlrAction& a, const Value& key, const Value& d) { return view_of(a.get_property(key_arg(key), d)); },
             py::arg("key"), py::arg("default") = py::none())
        .def("has_property", [](const AntlrAction& a, const Value& key) { return a.has_property(key_arg(key)); },
             py::arg("key"))
        .def("is_temporary_create", &AntlrAction::is_temporary_create)
        .def_static("from_dict", [](const Value& data) { return AntlrAction::from_dict(data); }, py::arg("data"))
        .def("__eq__", [](const AntlrAction& a, py::handle b) {
            // Two actions are equal when their data is equal, whichever objects they are. As
            // pybind11 clears __hash__ on a class that defines __eq__ without it, actions cannot
            // serve as dict keys or set members.
            return py::isinstance<AntlrAction>(b) && a.data() == b.cast<const AntlrAction&>().data();
        })
        .def("__repr__", [](const AntlrAction& a) { return "AntlrAction(data=" + py_repr(a.data()) + ")"; });

    // Serves both plain iteration and filter. __iter__ returns the iterator itself by reference; a
    // copy would have its own position and leave the original where it was.
    py::class_<ActionIterator>(m, "_ActionIterator")
        .def("__iter__", [](ActionIterator& it) -> ActionIterator& { return it; }, py::return_value_policy::reference_internal)
        .def("__next__", [](ActionIterator& it) -> AntlrActionPtr {
            // The size is read again at each turn, so actions appended during the loop are still
            // reached and a shortened list ends it early. With three actions of which the second
            // matches, the first call moves next from 0 to 2 and returns index 1; the second call
            // tests index 2 and stops.
            while (it.next < it.actions->actions.size()) {
                // The action is copied out and the position advanced before the predicate runs.
                // The predicate may then change the list without leaving a dangling reference, and
                // one that raises does not meet the same action on the next call.
                AntlrActionPtr action = it.actions->actions[it.next++];
                // The predicate's answer is read by Python truth, so a non-empty str or a non-zero
                // number keeps the action as True does.
                if (it.predicate.is_none() || py::bool_(it.predicate(action))) return action;
            }
            throw py::stop_iteration();
        });

    py::class_<AntlrActions, std::shared_ptr<AntlrActions>>(m, "AntlrActions")
        .def(py::init([](const py::iterable& actions, const py::object& debug_logs, const Value& comment_tokens) {
                 // The actions and the logs are checked before the object exists, so a wrong
                 // argument raises without leaving a partly built one.
                 return std::make_shared<AntlrActions>(action_list_arg(actions), optional_text_arg(debug_logs, "debug_logs"),
                                                       comment_tokens);
             }),
             py::arg("actions"), py::arg("debug_logs") = py::none(), py::arg("comment_tokens") = py::none())
        .def_property(
            "actions", [](const AntlrActions& a) { return action_objects(a); },
            [](AntlrActions& a, const py::iterable& actions) { a.actions = action_list_arg(actions); })
        .def_property(
            "debug_logs", [](const AntlrActions& a) { return a.debug_logs; },
            [](AntlrActions& a, const py::object& logs) { a.debug_logs = optional_text_arg(logs, "debug_logs"); })
        .def_property(
            "comment_tokens", [](const AntlrActions& a) { return view_of(a.comment_tokens); },
            [](AntlrActions& a, const Value& tokens) { a.comment_tokens = tokens; })
        .def("__len__", &AntlrActions::size)
        .def("__iter__", [](const std::shared_ptr<AntlrActions>& a) { return ActionIterator{a, 0, py::none()}; })
        .def("__getitem__",
             [](const AntlrActions& a, const py::object& index) {
                 // In Python bool is a subclass of int, so it needs its own refusal; otherwise
                 // True would read index 1. Slices are refused here as well.
                 if (!py::isinstance<py::int_>(index) || py::isinstance<py::bool_>(index))
                     throw TypeError("list indices must be integers, not " +
                                     py::str(py::type::of(index).attr("__name__")).cast<std::string>());
                 int overflow = 0;
                 // This call reports an oversized int through the flag instead of raising: 2**70
                 // sets overflow to 1 and becomes the OverflowError below. A value that fits goes
                 // on with its sign, and at decides what a negative or out-of-range index means.
                 long long i = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
                 if (overflow != 0) throw OverflowError("Python int too large to convert to C ssize_t");
                 return a.at(i);
             })
        .def("where_type", [](const AntlrActions& a, const Value& t) { return a.where_type(action_type_arg(t)); },
             py::arg("action_type"))
        .def("any_of_type", [](const AntlrActions& a, const Value& t) { return a.any_of_type(action_type_arg(t)); },
             py::arg("action_type"))
        .def("includes_any",
             [](const AntlrActions& a, const py::args& types) {
                 // All arguments are converted before the query runs, so one wrong type fails the
                 // call whatever the others are. A call without arguments asks with an empty list.
                 std::vector<OlvexActionType> kinds;
                 for (py::handle t : types) kinds.push_back(action_type_arg(to_value(t)));
                 return a.includes_any(kinds);
             })
        .def("is_explain_only", &AntlrActions::is_explain_only)
        .def("is_format_only", &AntlrActions::is_format_only)
        .def("is_explain_parsing_only", &AntlrActions::is_explain_parsing_only)
        .def("is_prepared_statement", &AntlrActions::is_prepared_statement)
        .def("is_multistatement", &AntlrActions::is_multistatement)
        .def("has_transaction_boundaries", &AntlrActions::has_transaction_boundaries)
        .def("filter",
             [](const std::shared_ptr<AntlrActions>& a, const py::object& predicate) {
                 // Nothing is tested yet: the predicate runs as the host pulls from the iterator,
                 // so it sees the list as it is at that time. None as predicate lets all actions
                 // through.
                 return ActionIterator{a, 0, predicate};
             },
             py::arg("predicate"))
        .def("to_dict_list",
             [](const AntlrActions& a) {
                 // The list is new, but each element is a view of an action's data.
                 py::list out;
                 for (const auto& action : a.actions) out.append(view_of(action->data()));
                 return out;
             })
        .def_static(
            "from_dict_list",
            [](const Value& data_list, const py::object& debug_logs, const Value& comment_tokens) {
                return AntlrActions::from_dict_list(data_list, optional_text_arg(debug_logs, "debug_logs"), comment_tokens);
            },
            py::arg("data_list"), py::arg("debug_logs") = py::none(), py::arg("comment_tokens") = py::none())
        .def("__eq__", [](const AntlrActions& a, py::handle b) {
            return py::isinstance<AntlrActions>(b) && a == b.cast<const AntlrActions&>();
        })
        .def("__repr__", [](const AntlrActions& a) {
            // Mirrors the constructor's keywords. An empty list without logs prints as actions=[]
            // and debug_logs=None, and the separator goes before each action except the first.
            std::string out = "AntlrActions(actions=[";
            for (size_t i = 0; i < a.actions.size(); ++i)
                out += (i ? ", " : "") + std::string("AntlrAction(data=") + py_repr(a.actions[i]->data()) + ")";
            return out + "], debug_logs=" + (a.debug_logs ? py_repr_string(*a.debug_logs) : "None") +
                   ", comment_tokens=" + py_repr(a.comment_tokens) + ")";
        });

    // The host gets the member names here and hands its enum class back through
    // register_set_value_enum. That ties the class to the very info object whose address
    // context_arg compares.
    m.attr("SET_VALUE_MEMBERS") = antlr_set_value_info().members;
    m.def("register_set_value_enum", [](py::handle cls) { register_enum_class(cls, &antlr_set_value_info()); },
          py::arg("cls"));
}

// EngineParseScopes has no constructor, so the host cannot create one directly; it receives
// instances made by the engine or makes a CppContexts.
void bind_scopes(py::module_& parser) {
    py::module_ m = submodule(parser, "parse_scopes");
    py::class_<ParseScopes, std::shared_ptr<ParseScopes>>(m, "EngineParseScopes")
        .def("get_class_name", [](const ParseScopes& s, const Value& ctx) { return s.get_class_name(ctx); },
             py::arg("ctx"))
        .def("get_hash", [](const ParseScopes& s, const Value& ctx) { return s.get_hash(ctx); }, py::arg("ctx"))
        .def("get_text", [](const ParseScopes& s, const Value& ctx, bool escaped) { return s.get_text(ctx, escaped); },
             py::arg("ctx"), py::arg("escaped") = false)
        .def("raise_if_feature_used_still_id",
             [](const ParseScopes& s, const Value& value) { return s.raise_if_feature_used_still_id(value); },
             py::arg("value"));
    // Naming ParseScopes as base gives the class the four queries bound above, and requires that
    // base to be registered first.
    py::class_<CppContexts, ParseScopes, std::shared_ptr<CppContexts>>(m, "CppContexts").def(py::init<>());
}

void bind_state(py::module_& parser) {
    py::module_ m = submodule(parser, "antlr_state");
    using S = GlobalListenerState;
    py::class_<S, std::shared_ptr<S>>(m, "GlobalListenerState")
        .def(py::init([](const Value& actions, const py::object& contexts) {
                 // The order flips here: the host passes the actions first, the C++ constructor
                 // takes the scopes first. scopes_from_py turns the host's contexts, or None, into
                 // the strategy that the state holds.
                 return std::make_shared<S>(scopes_from_py(contexts), actions);
             }),
             py::arg("actions") = py::none(), py::arg("parser_rule_contexts") = py::none())
        .def_property_readonly("parser_rule_contexts", [](const S& s) { return scopes_to_py(s.parser_rule_contexts()); })
        .def("get_class_name", [](const S& s, const Value& ctx) { return s.get_class_name(ctx); }, py::arg("ctx"))
        .def("get_hash", [](const S& s, const Value& ctx) { return s.get_hash(ctx); }, py::arg("ctx"))
        .def("get_text", [](const S& s, const Value& ctx, bool escaped) { return s.get_text(ctx, escaped); },
             py::arg("ctx"), py::arg("escaped") = false)
        .def("raise_if_feature_used_still_id",
             [](const S& s, const Value& value) { return s.raise_if_feature_used_still_id(value); }, py::arg("value"))
        .def_property_readonly("_actions", [](const S& s) { return view_of(s.get_actions()); })
        .def_property(
            "values", [](const S& s) { return view_of(s.values()); }, [](S& s, const Value& v) { s.set_values(v); })
        .def("init_values", &S::init_values)
        .def(
            "add_action",
            [](S& s, const Value& action, const py::object& query_num) {
                // A bool passes this test, being an int in Python, and counts as 0 or 1. An int
                // that does not fit in 64 bits fails in the cast below.
                if (!py::isinstance<py::int_>(query_num)) throw TypeError("query_num must be an int");
                s.add_action(action, query_num.cast<int64_t>());
            },
            py::arg("action"), py::arg("query_num") = 0)
        .def("get_actions", [](const S& s) { return view_of(s.get_actions()); })
        .def(
            "set_value",
            [](S& s, const Value& context, const Value& value, const Value& hash) {
                // Context and hash are both checked before the state is touched. If both are
                // wrong, either error may come first, because C++ does not fix the order in which
                // arguments are evaluated.
                s.set_value(context_arg(context, true), value, hash_arg(hash));
            },
            py::arg("context"), py::arg("feature_value"), py::arg("feature_hash") = py::none())
        .def(
            "drop_value",
            [](S& s, const Value& context, const Value& hash) {
                return view_of(s.drop_value(context_arg(context, false), hash_arg(hash)));
            },
            py::arg("context"), py::arg("feature_hash") = py::none())
        .def(
            "get_value",
            [](const S& s, const Value& context, const Value& hash, const Value& d) {
                return view_of(s.get_value(context_arg(context, false), hash_arg(hash), d));
            },
            py::arg("context"), py::arg("feature_hash") = py::none(), py::arg("default") = py::none())
        .def(
            "get_values",
            [](const S& s, const Value& context, const Value& d) {
                return view_of(s.get_values(context_arg(context, false), d));
            },
            py::arg("context"), py::arg("default") = py::none())
        .def(
            "display_feature",
            [](const S& s, const Value& node, bool none_if_not_exist, bool value_if_possible) {
                return s.display_feature(node, none_if_not_exist, value_if_possible);
            },
            py::arg("node"), py::arg("none_if_not_exist") = false, py::arg("value_if_possible") = false)
        .def(
            "get_hash_and_log",
            [](S& s, const Value& node, const std::string& type_, bool can_be_none) {
                return s.get_hash_and_log(node, type_, can_be_none);
            },
            py::arg("node"), py::arg("type_"), py::arg("can_be_none") = false);
}

void bind_debugger(py::module_& parser) {
    py::module_ m = submodule(parser, "debugger");
    // Declares the interface that the three sinks below inherit, so it has to be registered before
    // them. Without a constructor it cannot be created from the host.
    py::class_<DebugSink, std::shared_ptr<DebugSink>>(m, "VelmoraDebuggerSink")
        .def("write_log", &DebugSink::write_log, py::arg("log"))
        .def("get_logs", &DebugSink::get_logs);
    py::class_<FileDebuggerSink, DebugSink, std::shared_ptr<FileDebuggerSink>>(m, "FileDebuggerSink")
        .def(py::init<const std::string&>(), py::arg("log_file_path"));
    py::class_<VarDebuggerSink, DebugSink, std::shared_ptr<VarDebuggerSink>>(m, "VarDebuggerSink")
        .def(py::init<>())
        .def_readonly("log_var", &VarDebuggerSink::log_var);
    py::class_<NoOpDebuggerSink, DebugSink, std::shared_ptr<NoOpDebuggerSink>>(m, "NoOpDebuggerSink").def(py::init<>());
    m.def(
        "get_antlr_debugger",
        [](const py::object& sink_type) -> std::shared_ptr<DebugSink> {
            // None goes on as an empty optional, so the default sink is chosen by the engine and
            // not in this binding.
            return get_antlr_debugger(optional_text_arg(sink_type, "sink_type"));
        },
        py::arg("sink_type") = py::none());
}

// Modules are made from the outside in, since each one needs its parent, and the four binders then
// hang their own submodules under the same parser module.
void bind(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ parser = submodule(components, "parser");
    bind_models(parser);
    bind_scopes(parser);
    bind_state(parser);
    bind_debugger(parser);
}

}  // namespace

// Gives the file-local bind a name that can be linked from elsewhere. The unnamed namespace lets
// the tree bindings have a bind of their own without a clash.
void bind_parser_model(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
