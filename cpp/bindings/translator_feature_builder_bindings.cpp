// The feature builder as `_core.translator.call_extraction`, `.namespaces` and
// `.antlr`, re-exported by the host modules of the same names under
// velmora._engine.components.translator.
//
// Records the host gives as its own dicts are read as engine copies; where an
// operation writes into the records it is given (the absolute names, the
// parameters a call extraction pads), the writes are carried back into the
// host's dicts and lists. Records the host reads from the engine (views) are
// the engine's own and change in place.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "translator/call_extraction.hpp"
#include "translator/feature_builder/absolute_names.hpp"
#include "translator/feature_builder/feature_construction.hpp"
#include "translator/feature_builder/feature_details.hpp"
#include "translator/feature_builder/literal_values.hpp"
#include "translator/feature_builder/local_registration.hpp"
#include "translator/feature_builder/unnamed_names.hpp"
#include "translator/local_function_loading.hpp"
#include "translator/namespaces.hpp"

namespace velmora::bindings {
namespace {

// Returns a reference into `v`, not a copy, so the Value has to outlive every use of the result.
// The bindings below meet this by passing their own arguments, which live until the call returns.
// Anything that isn't a dict, None included, is refused under `label`.
const Dict& dict_arg(const Value& v, std::string_view label) {
    if (!v.is_dict()) refuse_value(ArgSite{label}, "a dict", described(v));
    return v.as_dict();
}

// The same contract as dict_arg for sequences: the returned items belong to `v`, and an empty
// sequence passes.
const ValueList& list_arg(const Value& v, std::string_view label) {
    if (!v.is_sequence()) refuse_value(ArgSite{label}, "a list", described(v));
    return v.items();
}

// ResolvedNames is an ordered run of pairs, while the host gets a dict, so a name that occurs
// twice keeps its last value. The pairs ("a", "x.a") and ("a", "y.a") come out as {"a": "y.a"}.
py::dict resolved_dict(const ResolvedNames& resolved) {
    py::dict out;
    for (const auto& [name, absolute] : resolved) out[py::str(name)] = py::str(absolute);
    return out;
}

// Copies each spec by value, so the engine call works on its own specs and not on the objects the
// host holds.
std::vector<FeatureSpec> specs_arg(const Value& v) {
    std::vector<FeatureSpec> out;
    for (const auto& spec : arg<std::vector<Required<FeatureSpec>>>(v, "features")) out.push_back(*spec);
    return out;
}

// The reverse of resolved_dict: pairs are appended in the dict's own order, and both key and value
// have to convert to strings.
ResolvedNames resolved_arg(const Value& v) {
    ResolvedNames out;
    for (const auto& [k, absolute] : dict_arg(v, "resolved").items())
        out.emplace_back(arg<std::string>(k, "resolved keys"), arg<std::string>(absolute, "resolved values"));
    return out;
}

// Pads the host's own parameter list as the engine padded its copy.
void pad_host_list(py::handle host_list, const Value& engine_list) {
    // Anything but a real Python list is left alone, because a tuple cannot grow and other objects
    // have no list to pad. The loop only appends None at the end. It never shortens the list or
    // replaces an item, so a host list of 1 against an engine list of 3 gains two None entries,
    // and one that is already long enough stays as it is.
    if (!PyList_Check(host_list.ptr()) || !engine_list.is_sequence()) return;
    py::list list = py::reinterpret_borrow<py::list>(host_list);
    while (py::len(list) < engine_list.items().size()) list.append(py::none());
}

void pad_host_record_params(py::handle host_record, const Value& engine_record) {
    if (!PyDict_Check(host_record.ptr()) || !engine_record.is_dict()) return;
    // PyDict_GetItemString gives a borrowed reference, or null when the key is missing, so there
    // is nothing to release here and a record without "params" is skipped.
    PyObject* params = PyDict_GetItemString(host_record.ptr(), "params");
    if (params) pad_host_list(params, engine_record.as_dict().get_or(Value("params")));
}

// ------------------------------------------------------------ namespaces

void bind_namespaces(py::module_& m) {
    // pybind11 needs a base class to be registered before a class that names it, so Object must
    // already be bound when this runs. The same holds for the other classes in this file that
    // derive from it.
    py::class_<FeatureSpec, Object, FeatureSpecPtr> spec(m, "FeatureSpec");
    bind_members(spec, FeatureSpec::member_table());
    // Arguments arrive as Value and are converted one by one through arg, each with its own label,
    // instead of leaving the conversion to pybind11's overload matching. Equality with something
    // that isn't an engine object is plain False.
    spec.def(py::init([](const Value& name, const Value& is_returned, const Value& statement_id,
                         const Value& multistatement_id, const Value& is_with_feature) {
                  return std::make_shared<FeatureSpec>(
                      arg<std::string>(name, "name"), arg<bool>(is_returned, "is_returned"),
                      arg<std::string>(statement_id, "statement_id"),
                      arg<std::string>(multistatement_id, "multistatement_id"),
                      arg<bool>(is_with_feature, "is_with_feature"));
              }),
              py::arg("name"), py::arg("is_returned"), py::arg("statement_id"), py::arg("multistatement_id"),
              py::arg("is_with_feature") = false)
        .def("__eq__", [](const FeatureSpec& s, const Value& o) { return o.is_object() && s.equals(*o.as_object()); })
        .def("__repr__", &FeatureSpec::repr);
    // Equality goes by `equals` and not by identity, so instances are made unhashable: hash()
    // raises TypeError and they cannot serve as dict keys or set members.
    spec.attr("__hash__") = py::none();

    py::class_<NamespaceContext, Object, NamespaceContextPtr> context(m, "NamespaceContext");
    bind_members(context, NamespaceContext::member_table());
    context
        .def(py::init([](const Value& ns_use, const Value& ns_create_in, const Value& ns_from) {
                 // The constructor runs the same factory as the module function
                 // create_namespace_context_from_antlr further down, so both ways of building a
                 // context give the same result. Only the argument names and labels differ, and a
                 // change to the factory reaches both.
                 return create_namespace_context_from_antlr(arg<NamespaceEntries>(ns_use, "ns_use"),
                                                            arg<std::optional<std::string>>(ns_create_in, "ns_create_in"),
                                                            arg<NamespaceEntries>(ns_from, "ns_from"));
             }),
             py::arg("ns_use"), py::arg("ns_create_in"), py::arg("ns_from"))
        .def("__eq__",
             [](const NamespaceContext& c, const Value& o) { return o.is_object() && c.equals(*o.as_object()); })
        .def("__repr__", &NamespaceContext::repr);
    // Unhashable for the same reason as FeatureSpec.
    context.attr("__hash__") = py::none();

    py::class_<NamespaceResolver, Object, NamespaceResolverPtr> resolver(m, "NamespaceResolver");
    bind_members(resolver, NamespaceResolver::member_table());
    resolver.def(py::init([] { return std::make_shared<NamespaceResolver>(); }))
        .def(
            "resolve_features",
            [](NamespaceResolver& r, const Value& features, const Value& context) {
                // The features are copied by specs_arg, so what comes back to the host is the
                // returned dict and not a change to its specs. As the pairs pass through
                // resolved_dict, two features of one name share a single entry.
                return resolved_dict(r.resolve_features(specs_arg(features),
                                                        *arg<Required<NamespaceContext>>(context, "context")));
            },
            py::arg("features"), py::arg("context"))
        .def_static("_is_already_qualified",
                    [](const Value& name) { return is_already_qualified(arg<std::string>(name, "feature_name")); },
                    py::arg("feature_name"))
        .def_static("_is_aliased_reference",
                    [](const Value& name) { return is_aliased_reference(arg<std::string>(name, "feature_name")); },
                    py::arg("feature_name"))
        .def_static(
            "_resolve_alias",
            [](const Value& name, const Value& mapping) {
                // The host's dict is turned into a list of pairs for each call, so the cost grows
                // with the size of the mapping even when one name is looked up.
                return resolve_alias(arg<std::string>(name, "feature_name"), resolved_arg(mapping));
            },
            py::arg("feature_name"), py::arg("alias_mapping"))
        .def_static(
            "_all_returned_features_local",
            [](const Value& features, const Value& resolved) {
                return NamespaceResolver::all_returned_features_local(specs_arg(features), resolved_arg(resolved));
            },
            py::arg("features"), py::arg("resolved"));

    m.def(
        "create_namespace_context_from_antlr",
        [](const Value& use, const Value& create_in, const Value& from) {
            // `create_in` may be None, which becomes an empty optional; the two mappings have no
            // such allowance here.
            return create_namespace_context_from_antlr(arg<NamespaceEntries>(use, "use_mappings"),
                                                       arg<std::optional<std::string>>(create_in, "create_in_namespace"),
                                                       arg<NamespaceEntries>(from, "from_mappings"));
        },
        py::arg("use_mappings"), py::arg("create_in_namespace"), py::arg("from_mappings"));
    m.def(
        "create_feature_specs_from_antlr",
        [](const Value& records) { return create_feature_specs_from_antlr(list_arg(records, "antlr_features")); },
        py::arg("antlr_features"));
}

// ------------------------------------------------------------ call extraction

void bind_call_extraction(py::module_& m) {
    m.def(
        "extract_function_call",
        [](py::handle record, const Value& ids_to_exprs, const Value& feature_name) {
            // The record is taken as a raw handle so that the host's own dict stays reachable
            // after the conversion. The engine works on `engine_record`, and although that Value
            // is const, the parameter padding is written into the data behind it, which is where
            // pad_host_record_params reads it back.
            const Value engine_record = to_value(record);
            py::object out = from_value(extract_function_call(engine_record, dict_arg(ids_to_exprs, "ids_to_exprs"),
                                                              arg<std::string>(feature_name, "feature_name")));
            // Runs after the extraction because the padded length is known only then. If the
            // extraction throws, this line isn't reached and the host's list keeps its old length.
            // For example, "params" holding one entry that the engine padded to three ends up with
            // two None entries added in the host's dict.
            pad_host_record_params(record, engine_record);
            return out;
        },
        py::arg("antlr_feature"), py::arg("ids_to_exprs"), py::arg("feature_name"));
    m.def(
        "_extract_function",
        [](const Value& record, py::handle params, const Value& ids_to_exprs, const Value& feature_name) {
            // Here the parameters come apart from the record, so `params` is the handle that is
            // kept for the write-back, while the record is an ordinary Value. Padding goes to the
            // list the host passed as `params`, not to a "params" entry of the record.
            const Value engine_params = to_value(params);
            py::object out = from_value(extract_library_call(dict_arg(record, "antlr_feature"), engine_params,
                                                             dict_arg(ids_to_exprs, "ids_to_exprs"),
                                                             arg<std::string>(feature_name, "feature_name")));
            // The result is already converted at this point, so padding the host's list cannot
            // alter what is returned.
            pad_host_list(params, engine_params);
            return out;
        },
        py::arg("antlr_feature"), py::arg("params"), py::arg("ids_to_exprs"), py::arg("feature_name"));
    m.def(
        "_extract_udf",
        [](const Value& record, const Value& params, const Value& ids_to_exprs) {
            // `params` comes in as a converted Value and no handle to the host's list is kept, so
            // this entry point has no write-back step, unlike _extract_function.
            return from_value(
                extract_udf_call(dict_arg(record, "antlr_feature"), params, dict_arg(ids_to_exprs, "ids_to_exprs")));
        },
        py::arg("antlr_feature"), py::arg("params"), py::arg("ids_to_exprs"));
    m.def(
        "_param_to_expr",
        [](const Value& param, const Value& ids_to_exprs) {
            return param_to_expr(param, dict_arg(ids_to_exprs, "ids_to_exprs"));
        },
        py::arg("param"), py::arg("ids_to_exprs"));
    m.def(
        "_get_canonical_function_name",
        [](const Value& name) { return get_canonical_function_name(arg<std::string>(name, "function_name")); },
        py::arg("function_name"));
    m.def(
        "_is_function_registered_or_alias",
        [](const Value& name) { return is_function_registered_or_alias(arg<std::string>(name, "function_name")); },
        py::arg("function_name"));
    m.def(
        "_extract_location",
        [](const Value& record) { return from_value(extract_location(dict_arg(record, "antlr_feature"))); },
        py::arg("antlr_feature"));
}

// ------------------------------------------------------------ the builder

void bind_details_record(py::module_& m) {
    using Record = GetFeatureDetailsFromAntlrActionsOutput;
    py::class_<Record, Object, std::shared_ptr<Record>> record(m, "GetFeatureDetailsFromAntlrActionsOutput");
    bind_members(record, Record::member_table());
    // The constructor takes keywords only; positional arguments are rejected by pybind11. The
    // keywords become a Dict, and from_fields alone decides how they turn into a record.
    record.def(py::init([](const py::kwargs& kwargs) { return Record::from_fields(keyword_values(kwargs)); }))
        .def(
            "model_copy",
            [](const Record& r, const Value& update) {
                // `fields` has to be a copy and not a reference: model_dump returns a temporary,
                // and the dict inside it would be gone at the end of this statement. The copy also
                // gives the update something to write into without touching `r`.
                Dict fields = r.model_dump().as_dict();
                if (!update.is_none())
                    for (const auto& [k, v] : dict_arg(update, "update").items()) fields.set(k, v);
                // The copy is built by from_fields, just as in the constructor, so updated values
                // take the same path as constructor keywords. An update with one key replaces that
                // field and leaves the others as dumped; with None or an empty dict the record is
                // rebuilt from its own dump.
                return Record::from_fields(fields);
            },
            py::kw_only(), py::arg("update") = py::none())
        .def("__repr__", &Record::repr);
    // Set on the class itself when the module is bound, so it can be read without an instance. It
    // holds what field_names returns at that moment.
    m.attr("GetFeatureDetailsFromAntlrActionsOutput").attr("model_fields") = py::cast(Record::field_names());
}

// The result refers to the object that the Python wrapper holds, so it is valid only while the
// host keeps that wrapper alive, which the call's own argument does. The type test comes first so
// that a wrong argument is reported under "antlr_actions" instead of as a pybind11 cast failure.
const AntlrActions& actions_arg(py::handle h) {
    if (!py::isinstance<AntlrActions>(h))
        refuse_value(ArgSite{"antlr_actions"}, "an AntlrActions", described(to_value(h)));
    return h.cast<const AntlrActions&>();
}

// Takes a list or a tuple and refuses other iterables, such as a generator, before anything is
// read from them. An empty list gives an empty vector.
std::vector<AntlrActionPtr> action_list_arg(py::handle h) {
    if (!PyList_Check(h.ptr()) && !PyTuple_Check(h.ptr()))
        refuse_value(ArgSite{"antlr_actions"}, "a list", described(to_value(h)));
    std::vector<AntlrActionPtr> out;
    for (py::handle item : h) {
        // The first item that isn't an AntlrAction, None included, stops the whole call, so the
        // vector never holds a null or a partly checked list.
        if (!py::isinstance<AntlrAction>(item))
            refuse_value(ArgSite{"antlr_actions items"}, "an AntlrAction", described(to_value(item)));
        // The pointer leads to the host's own action object; no action is copied.
        out.push_back(item.cast<AntlrActionPtr>());
    }
    return out;
}

void bind_builder(py::module_& m) {
    bind_details_record(m);
    m.def(
        "get_feature_details_from_antlr_actions",
        [](py::handle actions, const Value& global_properties, const Value& skip) {
            // Checked before the other arguments are converted, so when several are wrong the
            // complaint about the actions comes first.
            const AntlrActions& parsed = actions_arg(actions);
            return get_feature_details_from_antlr_actions(parsed, dict_arg(global_properties, "used_global_properties"),
                                                          arg<bool>(skip, "skip_namespace_resolution"));
        },
        py::arg("antlr_actions"), py::arg("used_global_properties"), py::arg("skip_namespace_resolution") = false);
    m.def(
        "get_antlr_features_from_antlr_actions",
        [](py::handle actions, const Value& global_properties) {
            std::vector<AntlrActionPtr> list = action_list_arg(actions);
            // Returned as a view and not as a converted copy: the records stay the engine's own,
            // and changes made through them are seen by later engine calls that get the same
            // records.
            return view_of(get_antlr_features_from_antlr_actions(list, dict_arg(global_properties, "used_global_properties")));
        },
        py::arg("antlr_actions"), py::arg("used_global_properties"));
    m.def(
        "_get_applicable_properties",
        [](const Value& local, const Value& global) {
            return from_value(get_applicable_properties(dict_arg(local, "used_local_properties"),
                                                        dict_arg(global, "used_global_properties")));
        },
        py::arg("used_local_properties"), py::arg("used_global_properties"));
    m.def("_property_is_null", [](const Value& v) { return property_is_null(v); }, py::arg("property_value"));

    m.def(
        "add_absolute_names_to_antlr_features",
        [](py::handle records) {
            // Only a real list is accepted, because the names are written back by index and the
            // same object is handed back at the end.
            if (!PyList_Check(records.ptr()))
                refuse_value(ArgSite{"antlr_features"}, "a list", described(to_value(records)));
            // Dicts in the list are copied here. The engine writes the names into these copies,
            // and the loop below carries them over to the host's dicts.
            const Value engine_records = to_value(records);
            add_absolute_names_to_antlr_features(engine_records);
            py::list host = py::reinterpret_borrow<py::list>(records);
            // Engine record i belongs to host item i, so this relies on the engine neither
            // reordering nor removing records. Both lengths are tested, and the host's is read
            // anew on each pass, so the index cannot run past either list.
            for (size_t i = 0; i < engine_records.items().size() && i < py::len(host); ++i) {
                py::handle item = host[i];
                // A null pointer means that the record has no absolute name, and the host's dict
                // is then left without a new key.
                const Value* name = RecordRef::of(engine_records.items()[i]).get(RecordKey::feature_absolute_name);
                // Items that aren't dicts are passed over: a view already shows the engine's
                // change, so there is nothing to copy back. For dicts only this one key is
                // written; other keys are untouched.
                if (name && PyDict_Check(item.ptr())) item[py::str("feature_absolute_name")] = from_value(*name);
            }
            // The host gets back the very list it passed, with a new reference to it, so `result
            // is records` holds.
            return py::reinterpret_borrow<py::object>(records);
        },
        py::arg("antlr_features"));
    m.def(
        "get_absolute_names_from_antlr_features_new",
        [](const Value& records) {
            return from_value(get_absolute_names_from_antlr_features_new(list_arg(records, "antlr_features")));
        },
        py::arg("antlr_features"));

    m.def(
        "get_features_from_antlr_features",
        [](const Value& records, const Value& selected) {
            // The record ids and the selected ids are separate lists, and both must be sequences
            // even if empty.
            FeaturesFromRecords built = get_features_from_antlr_features(
                list_arg(records, "antlr_features"), list_arg(selected, "antlr_feature_ids_selected"));
            // Callers unpack by position: feature names by id, expressions by id, then the local
            // features. The first two are views onto the engine's containers, so changes the host
            // makes to them stay visible to the engine.
            return py::make_tuple(view_of(built.ids_to_feature_names), view_of(built.ids_to_exprs),
                                  py::cast(built.local_features));
        },
        py::arg("antlr_features"), py::arg("antlr_feature_ids_selected"));
    m.def(
        "update_type_entities_with_resolved_names",
        [](const Value& type, const Value& mapping) {
            // None is a permitted type and becomes a null pointer. type_from_value also gives null
            // for a value it cannot read as a type, so the next line tells the two apart; past it,
            // null can only mean that the host passed None.
            TypePtr t = type.is_none() ? nullptr : type_from_value(type);
            if (!type.is_none() && !t) refuse_value(ArgSite{"type_obj", true}, "a Type", described(type));
            return from_value(type_value(update_type_entities_with_resolved_names(t, dict_arg(mapping, "entity_mapping"))));
        },
        py::arg("type_obj"), py::arg("entity_mapping"));
    m.def(
        "get_position_info_for_feature",
        [](const Value& record) { return from_value(get_position_info_for_feature(dict_arg(record, "antlr_feature"))); },
        py::arg("antlr_feature"));
    m.def(
        "get_formatting_info_for_feature",
        [](const Value& record) { return view_of(get_formatting_info_for_feature(dict_arg(record, "antlr_feature"))); },
        py::arg("antlr_feature"));
    m.def(
        "replace_id_by_feature_in_params_scalar",
        [](const Value& param, const Value& ids_to_exprs) {
            return replace_id_by_feature_in_params_scalar(param, dict_arg(ids_to_exprs, "ids_to_exprs"));
        },
        py::arg("param"), py::arg("ids_to_exprs"));
    m.def(
        "replace_id_by_feature_in_params",
        [](const Value& param, const Value& ids_to_exprs) {
            return from_value(replace_id_by_feature_in_params(param, dict_arg(ids_to_exprs, "ids_to_exprs")));
        },
        py::arg("param"), py::arg("ids_to_exprs"));

    // A function: the members convert to the host's enumeration only once it is linked.
    m.def("_literal_equivalents", [] { return from_value(literal_equivalents_value()); });
    m.def(
        "get_value_with_the_right_type",
        [](const Value& value, const Value& type) {
            return from_value(get_value_with_the_right_type(value, arg<ExactMember<DataTypeEnum>>(type, "type_")));
        },
        py::arg("value"), py::arg("type_"));
    m.def("is_strict_true_false", [](const Value& v) { return is_strict_true_false(v); }, py::arg("value"));
    m.def(
        "parse_interval_string",
        [](const Value& text) {
            // Text that yields no counts is not an error at this level: the empty optional is
            // turned into None. An argument that isn't a string is refused by arg before any
            // parsing.
            std::optional<Value> counts = parse_interval_string(arg<std::string>(text, "interval_string"));
            return counts ? from_value(*counts) : py::none();
        },
        py::arg("interval_string"));

    m.def(
        "_create_unnamed_name",
        [](const Value& record, const Value& selected, const Value& records) {
            return create_unnamed_name(record, list_arg(selected, "antlr_feature_ids_selected"),
                                       list_arg(records, "antlr_features"));
        },
        py::arg("antlr_feature"), py::arg("antlr_feature_ids_selected"), py::arg("antlr_features"));
    m.def(
        "_resolve_param_identity",
        [](const Value& param, const Value& records, py::handle visited) {
            // The engine tracks visited ids in a set of its own. The host's set is copied in
            // before the call and brought up to date after it, so a recursion driven from the host
            // sees the ids met in earlier calls.
            std::set<std::string> seen;
            const bool host_set = !visited.is_none();
            if (host_set) {
                // A frozenset or a list is refused, since the ids found have to be added to the
                // object afterwards. Each item must convert to a string.
                if (!PySet_Check(visited.ptr())) refuse_value(ArgSite{"visited", true}, "a set", described(to_value(visited)));
                for (py::handle item : visited) seen.insert(arg<std::string>(item, "visited items"));
            }
            // The index over the records is a temporary that is rebuilt on each call and lives
            // until this statement ends, so nothing may hold on to it. `seen` is passed by name
            // because the call adds to it.
            std::string identity =
                resolve_param_identity(param, ParsedRecordIndex(list_arg(records, "antlr_features")), seen);
            // Ids are only added, never removed: {"a"} with "b" met on the way becomes {"a", "b"},
            // and ids already there are left as they are. PySet_Add takes its own reference, so
            // the temporary string may go at once. If resolving throws, the host's set is
            // unchanged.
            if (host_set)
                for (const auto& s : seen) PySet_Add(visited.ptr(), py::str(s).ptr());
            return identity;
        },
        py::arg("param_id"), py::arg("antlr_features"), py::arg("visited") = py::none());
    // The key is first required to be a string and then wrapped in a Value again, as
    // get_absolute_name takes its key in that form.
    m.def(
        "_get_absolute_name",
        [](const Value& record, const Value& key) { return get_absolute_name(record, Value(arg<std::string>(key, "key"))); },
        py::arg("antlr_feature"), py::arg("key"));
    m.def(
        "_set_local_feature_or_raise_if_exists",
        [](const Value& container, const Value& name, const Value& feature, const Value& check) {
            // Nothing is returned, so Python sees None; the effect is in the container. The
            // duplicate check is on unless the host passes exception_if_exists=False.
            set_local_feature_or_raise_if_exists(*arg<Required<LocalFeatures>>(container, "local_features_output"),
                                                 arg<std::string>(name, "feature_name"),
                                                 arg<Required<Feature>>(feature, "feature"),
                                                 arg<bool>(check, "exception_if_exists"));
        },
        py::arg("local_features_output"), py::arg("feature_name"), py::arg("feature"),
        py::arg("exception_if_exists") = true);
}

}  // namespace

// The three submodules hang below `translator`, so that one has to be obtained first. Each bind
// function gets the submodule its names should appear in, and moving a definition between them
// changes the import path the host modules rely on.
void bind_translator_feature_builder(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ namespaces = submodule(translator, "namespaces");
    py::module_ call_extraction = submodule(translator, "call_extraction");
    py::module_ antlr = submodule(translator, "antlr");
    bind_namespaces(namespaces);
    bind_call_extraction(call_extraction);
    bind_builder(antlr);
}

}  // namespace velmora::bindings
