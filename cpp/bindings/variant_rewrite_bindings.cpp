// The variant rewrite and its analysis as `_core.translator.rewrites.
// rewrite_variants`, re-exported by the host module of the same name.
#include <pybind11/stl.h>

#include <algorithm>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/value_codec.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/rewrite_variants.hpp"

namespace velmora::bindings {
namespace {

using namespace velmora::variants;

// Turns an optional container argument into what the engine functions take: None becomes a null
// pointer, anything else must convert to a LocalFeatures. The pointer is borrowed, since the
// converted argument is gone when this returns, so the container must stay held by the caller
// while the pointer is in use.
const LocalFeatures* container_or_null(const Value& v) {
    if (v.is_none()) return nullptr;
    return arg<Required<LocalFeatures>>(v, "local_features").ptr.get();
}

// Works as container_or_null does, for the catalog: the pointer is borrowed, so a catalog passed
// from the host has to outlive the engine call that uses it.
ExprCatalog* catalog_or_null(const Value& v) {
    if (v.is_none()) return nullptr;
    return arg<Required<ExprCatalog>>(v, "expr_catalog").ptr.get();
}

// Calls a host lookup with the node name as its single positional argument. A value that is not an
// object, such as a number or a text, is refused with a TypeError before as_object() is reached.
Value call_host(const Value& fn, const std::string& name) {
    if (!fn.is_object()) throw TypeError("a lookup must be callable");
    return fn.as_object()->call({Value(name)}, Dict());
}

// Wraps the host callables as engine lookups. A None leaves its lookup an empty std::function, so
// an engine function given the result must not call that one. The lambdas capture the Values by
// copy, which keeps the callables held for as long as the lookups exist. Results are converted on
// each call, so a wrong result type surfaces during the walk and not here.
NodeLookups host_lookups(const Value& get_parameters, const Value& get_replacements, const Value& get_function) {
    NodeLookups out;
    if (!get_parameters.is_none())
        out.get_parameters = [get_parameters](const std::string& n) {
            return arg<std::vector<std::string>>(call_host(get_parameters, n), "get_parameters result");
        };
    if (!get_replacements.is_none())
        out.get_replacements = [get_replacements](const std::string& n) {
            return text_map_of_value(call_host(get_replacements, n), "get_replacements result");
        };
    if (!get_function.is_none())
        out.get_function = [get_function](const std::string& n) {
            Value f = call_host(get_function, n);
            if (!f.is_str()) throw TypeError("get_function result must be a str, not " + f.type_name());
            return f.as_str();
        };
    return out;
}

// Gives a walk its host form, a tuple of (name, depth) pairs in walk order and a dict from name to
// context. Every walked node needs an entry in walk.contexts, as at() throws std::out_of_range
// otherwise. The `replaced` part is not carried over, which is why with_replaced_reads has to
// recover it when the host hands the walk back.
Value walk_value(const WalkResult& walk) {
    Value nodes = Value::list();
    for (const auto& n : walk.nodes) nodes.items().push_back(Value::tuple({Value(n.name), Value(n.depth)}));
    Value contexts = Value::dict();
    for (const auto& n : walk.nodes) contexts.as_dict().set(Value(n.name), text_map_value(walk.contexts.at(n.name)));
    return Value::tuple({nodes, contexts});
}

// Reads back the two halves that walk_value produces and leaves `replaced` as a new WalkResult has
// it. Names are not matched between the halves here: a node without a context is accepted at this
// point.
WalkResult walk_of(const Value& dag_nodes, const Value& node_contexts) {
    WalkResult walk;
    for (const auto& pair : arg<std::vector<std::pair<std::string, int64_t>>>(dag_nodes, "dag_nodes"))
        walk.nodes.push_back({pair.first, pair.second});
    if (!node_contexts.is_dict()) throw TypeError("node_contexts must be a dict");
    for (const auto& item : node_contexts.as_dict().items())
        walk.contexts[arg<std::string>(item.first, "node_contexts key")] = text_map_of_value(item.second, "a context");
    return walk;
}

// A walk handed over as its nodes and contexts does not say which copy each
// replaced parameter reads; when it is the walk of its start nodes, that
// walk says it.
WalkResult with_replaced_reads(WalkResult walk, const NodeLookups& lookups) {
    // The start nodes are read off the walk as its nodes of depth 0: for the nodes (a, 0), (b, 1),
    // (c, 0) they are a and c, in that order.
    std::vector<std::string> starts;
    for (const auto& node : walk.nodes) {
        if (node.depth != 0) continue;
        auto context = walk.contexts.find(node.name);
        // A walk begins from bare names, so it can be repeated just when each depth 0 node has a
        // context and that context is empty. Otherwise the walk goes back as it came, without
        // calling the host lookups.
        if (context == walk.contexts.end() || !context->second.empty()) return walk;
        starts.push_back(node.name);
    }
    // This calls the host's lookups again, so they need to answer as they did for the given walk
    // for the comparison below to succeed.
    WalkResult again = traverse_dag_with_contexts(starts, lookups);
    // Names, depths and their order must agree, and so must the context of each node. The size
    // test comes first because std::equal with three iterators would read past the end of a
    // shorter walk.nodes. Contexts given for names outside the walk do not count against it.
    const bool same = again.nodes.size() == walk.nodes.size() &&
                      std::equal(again.nodes.begin(), again.nodes.end(), walk.nodes.begin(),
                                 [](const WalkedNode& a, const WalkedNode& b) {
                                     return a.name == b.name && a.depth == b.depth;
                                 }) &&
                      std::all_of(again.nodes.begin(), again.nodes.end(), [&](const WalkedNode& n) {
                          auto given = walk.contexts.find(n.name);
                          return given != walk.contexts.end() && given->second == again.contexts.at(n.name);
                      });
    // The replaced reads are taken over on a full match alone; after a mismatch they would
    // describe some other walk, so the given one is returned without them.
    if (same) walk.replaced = std::move(again.replaced);
    return walk;
}

Value pairs_value(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Value out = Value::dict();
    for (const auto& [k, v] : pairs) out.as_dict().set(Value(k), Value(v));
    return out;
}

// The pairs come in the iteration order of TextMap, which is therefore the order the engine
// functions called with them see.
std::vector<std::pair<std::string, std::string>> pairs_of(const Value& v, std::string_view label) {
    TextMap map = text_map_of_value(v, label);
    return {map.begin(), map.end()};
}

}  // namespace

// Fills the module with thin wrappers: each one checks and converts its host arguments, calls the
// engine function and converts the result back. Arguments taken as Value are converted inside the
// wrapper, so that errors can name the parameter.
void bind_variant_rewrites(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ rewrites = submodule(translator, "rewrites");
    py::module_ m = submodule(rewrites, "rewrite_variants");

    // pybind11 refuses a class whose base it does not know yet, so Object has to be bound before
    // this runs. The shared_ptr holder lets the host and the engine share ownership of one
    // catalog.
    py::class_<ExprCatalog, Object, std::shared_ptr<ExprCatalog>>(m, "ExprCatalog")
        .def(py::init<>())
        .def("__len__", &ExprCatalog::size)
        .def("get", [](const ExprCatalog& c, const std::string& text) {
            // A text the catalog does not hold gives None, where the null ExprPtr would otherwise
            // be wrapped in a Value.
            ExprPtr e = c.find(text);
            return e ? Value(e) : Value();
        });

    m.def("hash_str", &hash_str, py::arg("string"));
    m.def(
        "serialize_expr",
        [](const Value& expr, const Value& lf, const Value& catalog) {
            return serialize_expr(expr, container_or_null(lf), catalog_or_null(catalog));
        },
        py::arg("expr"), py::arg("local_features") = py::none(), py::kw_only(), py::arg("expr_catalog") = py::none());
    m.def(
        "deserialize_expr",
        [](const std::string& data, const Value& lf, const Value& catalog) {
            return Value(deserialize_expr(data, container_or_null(lf), catalog_or_null(catalog)));
        },
        py::arg("data"), py::arg("local_features") = py::none(), py::kw_only(), py::arg("expr_catalog") = py::none());
    m.def(
        "extract_ref_type_and_value",
        [](const std::string& input) {
            std::optional<TypedReference> ref = extract_ref_type_and_value(input);
            // An input without a reference still gives a tuple of three, all None, so that host
            // code can unpack the result without testing it first.
            if (!ref) return Value::tuple({Value(), Value(), Value()});
            return Value::tuple({Value(ref->kind), Value(ref->data_type), Value(ref->value)});
        },
        py::arg("input_string"));
    m.def(
        "serialize_params",
        [](const std::string& function, const Value& params, const Value& lf, const Value& catalog) {
            if (!params.is_dict()) throw TypeError("params_dict must be a dict");
            SerializedParams s = serialize_params(function, params.as_dict(), container_or_null(lf),
                                                  catalog_or_null(catalog));
            Value out = Value::dict();
            out.as_dict().set(Value("parameters"), Value(names_value(s.parameters)));
            // The "replacements" key is present only when the engine returned a map, so host code
            // has to test for the key. An engaged but empty map still gives the key, with an empty
            // dict.
            if (s.replacements) out.as_dict().set(Value("replacements"), text_map_value(*s.replacements));
            return out;
        },
        py::arg("function"), py::arg("params_dict"), py::arg("local_features") = py::none(), py::kw_only(),
        py::arg("expr_catalog") = py::none());
    m.def(
        "deserialize_params",
        [](const std::string& function, const std::vector<std::string>& params, const Value& lf,
           const Value& catalog) {
            return Value(deserialize_params(function, params, container_or_null(lf), catalog_or_null(catalog)));
        },
        py::arg("function"), py::arg("params_list"), py::arg("local_features") = py::none(), py::kw_only(),
        py::arg("expr_catalog") = py::none());
    m.def(
        "feature_obj_to_dict",
        [](const Value& feature, const Value& lf, const Value& catalog) {
            auto f = arg<Required<Feature>>(feature, "feature_obj");
            return feature_obj_to_dict(*f, container_or_null(lf), catalog_or_null(catalog)).to_value();
        },
        py::arg("feature_obj"), py::arg("local_features") = py::none(), py::kw_only(),
        py::arg("expr_catalog") = py::none());
    m.def("is_serialized_array", [](const std::string& node) { return is_serialized_array(node); }, py::arg("node"));
    m.def("get_identifiers_from_array", [](const std::string& s) { return get_identifiers_from_array(s); },
          py::arg("array_str"));
    m.def(
        "apply_replacements_to_array",
        [](const std::string& s, const Value& replacements) {
            return apply_replacements_to_array(s, text_map_of_value(replacements, "replacements"));
        },
        py::arg("array_str"), py::arg("replacements"));
    m.def(
        "transform_array_identifiers",
        [](const std::string& s, const Value& replacements, const Value& contextualized_nodes,
           const Value& node_contexts) {
            ContextualizedNodes nodes;
            // Both dicts are checked before the loop because it calls as_dict() on each of them; a
            // None is refused here too.
            if (!contextualized_nodes.is_dict() || !node_contexts.is_dict())
                throw TypeError("contextualized_nodes and node_contexts must be dicts");
            for (const auto& item : contextualized_nodes.as_dict().items()) {
                // A copy is matched by its entry in node_contexts (none: empty).
                auto [base, _] = arg<std::pair<std::string, Value>>(item.second, "a contextualised node");
                // The entry's own second element is ignored in favour of node_contexts. With
                // contextualized_nodes {"n_1": ("n", x)} and node_contexts {"n_1": {"p": "q"}},
                // the copy n_1 is added with base n and context {p: q}, whatever x is.
                const Value* own = node_contexts.as_dict().get(item.first);
                nodes.add(arg<std::string>(item.first, "a node name"), base,
                          own ? text_map_of_value(*own, "a context") : TextMap{});
            }
            return transform_array_identifiers(s, text_map_of_value(replacements, "replacements"), nodes);
        },
        py::arg("array_str"), py::arg("replacements"), py::arg("contextualized_nodes"), py::arg("node_contexts"));
    m.def("extract_string_from_json_list_of_one", &extract_string_from_json_list_of_one, py::arg("input_str"));

    m.def("sanitize_replacement_name", &sanitize_replacement_name, py::arg("replacement_name"));
    m.def(
        "create_unique_node_name",
        [](const std::string& base, const Value& replacements) {
            return create_unique_node_name(base, text_map_of_value(replacements, "replacements"));
        },
        py::arg("base_name"), py::arg("replacements"));
    m.def(
        "traverse_dag_with_contexts",
        [](const std::vector<std::string>& start_nodes, const Value& get_parameters, const Value& get_replacements) {
            // The walk gets no get_function: the None passed in its place leaves that lookup
            // empty.
            return walk_value(
                traverse_dag_with_contexts(start_nodes, host_lookups(get_parameters, get_replacements, Value())));
        },
        py::arg("start_nodes"), py::arg("get_parameters"), py::arg("get_replacements"));
    m.def(
        "node_analysis",
        [](const Value& dag_nodes, const Value& node_contexts, const Value& get_parameters, const Value& get_function,
           const Value& get_replacements) {
            // The host signature puts get_function before get_replacements, while host_lookups
            // takes them the other way round. All three are plain Values, so a swap here would
            // compile and show up later as a wrong result type.
            const NodeLookups lookups = host_lookups(get_parameters, get_replacements, get_function);
            return node_analysis(with_replaced_reads(walk_of(dag_nodes, node_contexts), lookups), lookups).to_value();
        },
        py::arg("dag_nodes"), py::arg("node_contexts"), py::arg("get_parameters"), py::arg("get_function"),
        py::arg("get_replacements"));
    m.def(
        "compute_path_expressions_with_contexts",
        [](const Value& node_info) {
            return pairs_value(compute_path_expressions_with_contexts(node_info_of_value(node_info)));
        },
        py::arg("node_info"));
    m.def(
        "enhance_and_declutter_dag",
        [](const Value& node_info, const Value& expressions) {
            // The expressions arrive as a dict, such as the one
            // compute_path_expressions_with_contexts returns, and are turned back into pairs for
            // the engine.
            DeclutterResult r =
                enhance_and_declutter_dag(node_info_of_value(node_info), pairs_of(expressions, "expressions"));
            return Value::tuple({r.enhanced.to_value(), r.decluttered.to_value()});
        },
        py::arg("node_info"), py::arg("expressions"));
    m.def(
        "dag_with_variants",
        [](const Value& lf) {
            // The catalog lives for this call alone, so nothing it gathers is shared with a later
            // call, and to_value() runs while it still exists.
            ExprCatalog catalog;
            return dag_with_variants(*arg<Required<LocalFeatures>>(lf, "local_features"), catalog).to_value();
        },
        py::arg("local_features"));
    // The steps' own helpers.
    auto container_lookup = [&m](const char* name, Value (*pick)(const FeatureDict&)) {
        m.def(
            name,
            [pick](const std::string& node, const Value& lf) {
                ExprCatalog catalog;
                // The lookups and their catalog are built anew on each call, so the answer
                // reflects the container as it is now, at the cost of repeating the work for each
                // node asked about.
                ContainerLookups lookups(*arg<Required<LocalFeatures>>(lf, "local_features"), catalog);
                return pick(lookups.feature_dict(node));
            },
            py::arg("node"), py::arg("local_features"));
    };
    container_lookup("_dag_with_variants_get_feature_dict", [](const FeatureDict& d) { return d.to_value(); });
    container_lookup("_dag_with_variants_get_function", [](const FeatureDict& d) { return Value(d.function); });
    container_lookup("_dag_with_variants_get_parameters",
                     [](const FeatureDict& d) { return names_value(d.parameters); });
    // A node without replacements gives an empty dict here, unlike serialize_params, which leaves
    // the key out.
    container_lookup("_dag_with_variants_get_replacements",
                     [](const FeatureDict& d) { return text_map_value(d.replacements.value_or(TextMap{})); });
    m.def(
        "_get_canonical_param",
        [](const std::string& param, const Value& canonical_nodes) {
            // get_canonical_param takes an unordered map, so the converted host dict is copied
            // into one; the order of the entries plays no part in the lookup.
            std::unordered_map<std::string, std::string> map;
            for (const auto& [node, canonical] : text_map_of_value(canonical_nodes, "canonical_nodes"))
                map.emplace(node, canonical);
            return get_canonical_param(param, map);
        },
        py::arg("param"), py::arg("canonical_nodes"));
    m.def(
        "_generate_formula",
        [](const Value& record) {
            // Fills in just the fields this helper reads from the host's dict, leaving the rest of
            // the record at its defaults. {"function": "SUM"} is enough, while {"function":
            // "INPUT"} also needs "original_name" and raises a KeyError without it.
            if (!record.is_dict()) throw TypeError("a node record must be a dict");
            NodeRecord r;
            const Value* function = record.as_dict().get(Value("function"));
            // The key is quoted inside the message because the host's own KeyError shows a missing
            // text key that way.
            if (!function) throw KeyError("'function'");
            r.function = arg<std::string>(*function, "function");
            if (r.function == "INPUT") {
                const Value* name = record.as_dict().get(Value("original_name"));
                if (!name) throw KeyError("'original_name'");
                r.original_name = arg<std::string>(*name, "original_name");
            }
            return generate_formula(r);
        },
        py::arg("info_or_param_info"));
    m.def(
        "_get_expression_for_param",
        [](const std::string& param, const Value& expressions, const Value& node_info) {
            std::unordered_map<std::string, std::string> map;
            for (const auto& [node, expression] : text_map_of_value(expressions, "expressions"))
                map.emplace(node, expression);
            return expression_for_param(param, map, node_info_of_value(node_info));
        },
        py::arg("param"), py::arg("expressions"), py::arg("node_info"));
    m.def(
        "_filter_out_duplicates",
        [](const Value& hash_map) {
            // NamesByHash is filled as a sequence of pairs, so the hashes reach the filter in the
            // order in which the dict gives them.
            NamesByHash in;
            if (!hash_map.is_dict()) throw TypeError("hash_map must be a dict");
            for (const auto& [hash, names] : hash_map.as_dict().items())
                in.emplace_back(arg<std::string>(hash, "a hash"), arg<std::vector<std::string>>(names, "names"));
            return names_value([&] {
                std::vector<std::string> kept;
                // The names of each surviving entry are dropped: the host gets a list of the
                // hashes that the filter kept, in the filter's order.
                for (const auto& [hash, _] : filter_out_duplicates(in)) kept.push_back(hash);
                return kept;
            }());
        },
        py::arg("hash_map"));
    m.def(
        "reverse_mapping",
        [](const Value& canonical_nodes) {
            Value out = Value::dict();
            for (const auto& [canonical, nodes] : reverse_mapping(pairs_of(canonical_nodes, "canonical_nodes")))
                out.as_dict().set(Value(canonical), names_value(nodes));
            return out;
        },
        py::arg("canonical_nodes"));
    m.def(
        "shape_decluttered_info",
        [](const Value& info) { return shape_decluttered_info(info); }, py::arg("decluttered_info"));
    // The wrapper returns None, so host code sees the outcome through the container it passed in
    // and not through a result.
    m.def(
        "rewrite_variants", [](const Value& lf) { rewrite_variants(*arg<Required<LocalFeatures>>(lf, "local_features")); },
        py::arg("local_features"));
}

}  // namespace velmora::bindings
