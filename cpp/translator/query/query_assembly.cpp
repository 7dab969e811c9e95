/*
 * Turns a container of features and a query's clauses into the text of one SQL query: a WITH chain
 * with one CTE per layer, then a final part. Control runs through check_graph_for_query, which
 * refuses what cannot be written, then layering_for_query, which refreshes the container and
 * obtains its layers, then the two-argument create_query, which plans the stages and renders them
 * in ascending layer order. The stages share one StageParams: the request-wide entries are filled
 * once, and set_stage changes the rest before a stage is written. Display data is recorded along
 * the way, and the QUERYPLAN language returns the plan display instead of SQL.
 */
#include "translator/query/query_assembly.hpp"

#include <algorithm>
#include <unordered_set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "translator/dependencies.hpp"
#include "translator/format/doc.hpp"
#include "translator/format/expression_renderer.hpp"
#include "translator/layering.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/query/extend_cte.hpp"
#include "translator/query/plan_display.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/query/transform_c.hpp"
#include "translator/query/transform_l.hpp"
#include "translator/query/transform_u.hpp"
#include "translator/sql/sql_layout.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

// Taking the base pointer by value lets callers pass the result of make_shared for a derived type;
// the upcast to Object happens at the call.
Value object_value(std::shared_ptr<Object> o) { return Value(std::move(o)); }

// Puts a C++ function into an object value, so that it can sit in a template's dictionary beside
// ordinary data. create_query uses it for x_prefix and pprint.
Value callable(std::string name, Callable::Fn fn) {
    return object_value(std::make_shared<Callable>(std::move(name), std::move(fn)));
}

bool holds(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Fallback form of the plan display, rendered when plan_display_text gives no text because a
// computed name is not a feature of the container. The lookups by feature name are then left to
// the template engine. Both forms are recorded under the same output name, so a change of layout
// here belongs in the direct writer as well.
const char* const kPlanDisplay =
    "\n\n        -- PARAMETERS\n"
    "        query_attributes = {{ pprint(query_attributes) }}\n\n"
    "        -- NODES TO COMPUTE\n"
    "        final_nodes = {{ local_features_specific.final_nodes }}\n"
    "        intermediary_nodes = {{ local_features_specific.intermediary_nodes }}\n"
    "        isolated_features = {{ local_features_specific.isolated_features }}\n\n"
    "        -- QUERY PLAN\n"
    "        {% for stage in query_plan %}\n"
    "        {{ stage }}\n"
    "        {% for feature in stage.fields_or_features_to_compute %}\n"
    "        {{ feature }} -> {{ local_features.get(feature).function }}{{ pprint(local_features.get(feature).params) }}\n"
    "        {% endfor %}\n"
    "        {% endfor %}\n\n"
    "        -- LOCAL FEATURES\n"
    "        {{ pprint(local_features) }}\n\n"
    "        ";

// Ends with a comma because another CTE normally follows. The SOURCE_ARRAY case of create_query
// takes that comma off again when this stage is the last one.
const char* const kSourceArray = "{{ cte_prefix }}{{ layer }} AS (\n    SELECT * FROM source_transform\n),";

// nodes[0] is the computed feature: create_query lists the computed names before the reported
// ones, and a GENERIC stage is held to exactly one computed name. The other lists appear here as
// SQL comments and have no effect on the result.
const char* const kGeneric =
    "/* GENERIC */\n"
    "                {{ cte_prefix }}{{ layer }} AS (\n\n"
    "                    -- features_non_affected: {{ features_non_affected }}\n"
    "                    -- fields_or_features_to_report: {{ fields_or_features_to_report }}\n"
    "                    -- fields_or_features_to_compute: {{ fields_or_features_to_compute }}\n"
    "                    -- cte_prefix: {{ cte_prefix }}\n"
    "                    -- layer: {{ layer }}\n"
    "                    -- where_for_this_layer: {{ where_for_this_layer }}\n\n"
    "                    /* QUERY */\n"
    "                    {{ jexpr(nodes[0], layer, False) }}\n"
    "                ),";

// A TRANSFORM_U layer: the writer's WITH query as the body of the CTE.
const char* const kTransformUFrame =
    "\n                {{ cte_prefix }}{{ layer }} AS (\n"
    "                    {{ query_transform_u }}\n"
    "                ){{- ', \n' if layer!=last_layer else '' -}}";

// Written before a stage's CTE in debug mode. Names and expressions rendered into it may
// themselves contain comment marks, so the result has to go through inert_debug_comment before it
// joins the query. The features_non_affected and where_for_this_layer entries are left out when
// there is nothing to show.
const char* const kDebugComment =
    "\n\n/*\n"
    "    reference = {{ reference }} [stage.layer = {{ stage.layer }}]\n"
    "    stage.layer_functions = {{ stage.layer_functions }} => {{ stage.cte_type }}\n"
    "    stage.fields_or_features_to_compute = {{ stage.fields_or_features_to_compute }}\n"
    "    stage.fields_or_features_to_report = {{ stage.fields_or_features_to_report }}\n"
    "    {% if features_non_affected and features_non_affected|length > 0 %}features_non_affected = "
    "{{ features_non_affected }}{% endif %}\n"
    "    {% if ne(where_for_this_layer) %}where_for_this_layer = {% for where in "
    "where_for_this_layer.get_inner_exprs(local_features=local_features) %}{{ jexpr(where) }}"
    "{{ ', ' if not loop.last }}{% endfor %}{% endif %}\n"
    "    */\n\n";

// The rendered debug comment with its own opening and closing kept.
std::string inert_debug_comment(const std::string& rendered) {
    // Has to match the first characters of kDebugComment. If the template opened differently, the
    // test below would return the rendered text as it is, with its inner comment marks left in
    // place.
    static constexpr std::string_view opener = "\n\n/*";
    // The search runs from the end because the template's own closing comes after everything
    // rendered into it. A search from the front could stop at a closing mark inside a feature name
    // and leave the rest of the comment unprocessed.
    const size_t closing = rendered.rfind("*/");
    if (!rendered.starts_with(opener) || closing == std::string::npos || closing < opener.size()) return rendered;
    // A view into rendered, which outlives it. Just the text between the two marks is neutralised;
    // the closing mark and the blank line after it are appended unchanged.
    const std::string_view body(rendered.data() + opener.size(), closing - opener.size());
    return std::string(opener) + inert_in_block_comment(body) + rendered.substr(closing);
}

// The kinds whose stage must compute exactly one feature. create_query refuses both an empty and a
// longer list for them before writing, which is why their cases can read element 0 without a
// check. ARRAY_MERGE_JOIN also reads element 0 but may compute several features, so it is absent
// here and tests for an empty list itself.
bool single_feature_kind(CteTypeEnum k) {
    switch (k) {
        case CteTypeEnum::EXTEND_ROW:
        case CteTypeEnum::EXTEND_ARRAY_OF_ROWS:
        case CteTypeEnum::AGGREGATE:
        case CteTypeEnum::AGGREGATE_ARRAY:
        case CteTypeEnum::UNNEST:
        case CteTypeEnum::TRANSFORM_L:
        case CteTypeEnum::TRANSFORM_U:
        case CteTypeEnum::GENERIC:
            return true;
        default:
            return false;
    }
}

// layer -> names, as (layer, names) pairs by ascending layer.
Value sorted_layers(const Value& per_layer) {
    // Collected as integer pairs first because the dict's own order is not necessarily the layer
    // order. For example {2: [b], 0: [a]} becomes [(0, [a]), (2, [b])].
    std::vector<std::pair<int64_t, Value>> pairs;
    // A value that is not a dict gives an empty list instead of an error. For the layers with
    // report, create_query then stops with EMPTY-QUERY-PLAN.
    if (per_layer.is_dict())
        for (const auto& [k, v] : per_layer.as_dict().items()) pairs.emplace_back(k.as_int(), v);
    // The comparison is numeric, so layer 10 comes after layer 9. Dict keys are unique, so no two
    // pairs tie and the unstable sort still gives one definite order.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Value out = Value::list();
    for (auto& [k, v] : pairs) out.items().push_back(Value::tuple({Value(k), v}));
    return out;
}

// Used for error messages: an object is shown through its own repr, anything else through py_repr.
std::string debug_text(const Value& v) {
    if (v.is_object()) return v.as_object()->repr();
    return py_repr(v);
}

// The names that features of the container list as the features they give
// values to: the bindings, and what else feeds features from outside.
std::unordered_set<std::string> fed_feature_names(const LocalFeatures& lf) {
    std::unordered_set<std::string> fed;
    for (const auto& [name, feature] : lf.all_items()) {
        // Whatever the function of the feature, a features parameter marks it as one that feeds
        // others; without that parameter it contributes nothing.
        const ExprPtr features = feature->param("features");
        if (!features) continue;
        // Identifiers alone count as fed names. A literal or a larger expression in the list is
        // passed over, and a name listed by several bindings is kept once.
        for (const Value& item : features->get_inner_exprs(&lf).items())
            if (const ExprPtr e = expr_of_value(item); e && e->is_identifier()) fed.insert(e->get_value_identifier());
    }
    return fed;
}

// An input takes its values from a binding; a positional parameter takes
// them from nothing a query holds. Neither has SQL of its own, so a query
// that reads one with no source is refused here, naming it, rather than
// failing when its layer is written.
void refuse_inputs_without_values(const LocalFeatures& lf, const std::vector<std::string>& final_nodes) {
    // The walk below refuses only at a held INPUT or INPUT_PARAMETER: a
    // container without one (most queries) is spared a dependency walk of
    // every final node.
    bool holds_input = false;
    // Looks at the whole container, not just at what the final nodes reach. Finding an input here
    // therefore refuses nothing yet; it means the walk is needed to learn whether the query reads
    // it.
    for (const auto& item : lf.features()->items()) {
        const FeaturePtr f = feature_of_value(item.second);
        if (f && (f->function == "INPUT" || f->function == "INPUT_PARAMETER")) {
            holds_input = true;
            break;
        }
    }
    if (!holds_input) return;
    const std::unordered_set<std::string> fed = fed_feature_names(lf);
    // Reversed because the stack is popped from its back. With final nodes [a, b] the stack is [b,
    // a], so a and what it depends on are examined before b, and a refusal names the first such
    // input met in that order.
    std::vector<std::string> pending(final_nodes.rbegin(), final_nodes.rend());
    // Starts with the final nodes so that one final node depending on another does not push it a
    // second time.
    std::unordered_set<std::string> seen(pending.begin(), pending.end());
    std::vector<std::string> scratch;
    while (!pending.empty()) {
        // The name is moved out before pop_back, which destroys the element it came from.
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const FeaturePtr f = lf.get(name);
        // A name that the container does not hold has no dependencies to follow here, so it is
        // passed over without an error.
        if (!f) continue;
        // Refused as soon as it is reached, without consulting the fed names: being listed by a
        // binding makes no difference to a positional parameter. A parameter without a position is
        // shown as $? in the message.
        if (f->function == "INPUT_PARAMETER") {
            const ExprPtr position = f->param("position");
            throw UserException("INPUT-PARAMETER-WITHOUT-VALUE",
                                "Input parameter $" + (position ? py_str(position->get_value()) : std::string("?")) +
                                    " has no value: a positional parameter cannot be evaluated in a query.",
                                feature_name_to_location(name, &lf));
        }
        // A fed INPUT ends its branch of the walk, since its values come from the binding and
        // nothing below it has to be examined.
        if (f->function == "INPUT") {
            if (!fed.count(name))
                throw UserException("INPUT-NOT-BOUND",
                                    "Feature " + name +
                                        " is an INPUT that nothing binds: bind it to values using BIND_VALUE(), "
                                        "BIND_VALUES() or BIND_COLUMNS().",
                                    feature_name_to_location(name, &lf));
            continue;
        }
        // insert reports true just for a new name, so a name is pushed at most once. If a reads b
        // and c and both read d, then d is examined once, and a cycle would also come to an end.
        for (const auto& d : direct_dependencies_of(name, lf, false, scratch))
            if (seen.insert(d).second) pending.push_back(d);
    }
}

}  // namespace

// ------------------------------------------------------------------ validity

bool is_valid(const LocalFeatures& lf) {
    // An entry passes when its key is not empty, its value is a feature, and that feature has both
    // a name and a function. A container without features is valid.
    for (const auto& [name, value] : lf.features()->items()) {
        const FeaturePtr f = feature_of_value(value);
        if (name.as_str().empty() || !f || f->name.empty() || f->function.empty()) return false;
    }
    return true;
}

bool is_valid_for_transform(const LocalFeatures& lf) { return is_valid(lf); }

// Checks that the final nodes are features of the container. Dependencies are not followed, and an
// empty list of final nodes passes.
bool is_valid_for_query_writing(const LocalFeatures& lf) {
    for (const auto& name : names_of(lf.final_nodes, "final_nodes"))
        if (!is_feature(name, lf)) return false;
    return true;
}

// Looks at the final nodes themselves and not at what they read; an unbound INPUT deeper in the
// graph is left to refuse_inputs_without_values. A final node that is missing from the container
// passes here, because is_valid_for_query_writing is the check that refuses it.
bool is_valid_for_query_evaluation(const LocalFeatures& lf) {
    for (const auto& name : names_of(lf.final_nodes, "final_nodes")) {
        FeaturePtr f = lf.get(name);
        if (f && (f->function == "INPUT" || f->function == "VARIANT" || f->function == "MACRO")) return false;
    }
    return true;
}

// Supplies the refresh step that recomputes a container's intermediary and isolated nodes from its
// present content and options. Both lists are overwritten and final_nodes is left as it is, so the
// two lists are derived data and a value assigned to them by hand lasts until the step next runs.
void install_query_plan_steps() {
    LocalFeaturesSteps steps;
    steps.refresh = [](LocalFeatures& lf) {
        auto [intermediary, isolated] = compute_intermediary_and_isolated_features(lf, names_of(lf.options, "options"));
        lf.intermediary_nodes = names_value(intermediary);
        lf.isolated_features = names_value(isolated);
    };
    install_local_features_steps(steps);
}

// ------------------------------------------------------------------ filters and formulas

Value get_where_by_layer(const Value& layer_for_feature_min, const Value& where, const LocalFeatures&) {
    // Places the filter on the first layer where its feature exists. With layers {a: 0, b: 1, w:
    // 1} and a where of w, the result is {0: empty, 1: [w]}.
    if (!layer_for_feature_min.is_dict())
        throw TypeError("layer_for_feature_min must be a dict, not " + layer_for_feature_min.type_name());
    ExprPtr w = expr_of_value(where);
    if (!w)
        throw ApplicationException("GET-WHERE-BY-LAYER-NOT-EXPR", "where=" + debug_text(where) + " should be an Expr");
    Value out = Value::dict();
    // One empty expression is shared by the layers without a filter, so it must not be changed in
    // place through any of them.
    const Value empty = object_value(std::make_shared<EmptyExpr>());
    for (const auto& [name, layer] : layer_for_feature_min.as_dict().items()) {
        if (!name.is_text()) throw TypeError("feature names must be str, not " + name.type_name());
        if (!layer.is_int()) throw TypeError("layers must be int, not " + layer.type_name());
        // Features on the same layer write the same entry again, which leaves one entry per
        // distinct layer.
        out.as_dict().set(layer, empty);
    }
    // The clause's value is used as a feature name to look up the layer. When that name is not a
    // key of the map, the layers all keep the empty expression.
    if (w->is_not_empty()) {
        const Value name = w->get_value();
        if (const Value* layer = layer_for_feature_min.as_dict().get(name))
            out.as_dict().set(*layer, object_value(std::make_shared<ArrayExpr>(
                                           Value::list({where}), std::make_shared<ScalarType>("BOOLEAN"))));
    }
    return out;
}

Value create_formula(const std::vector<std::string>& feature_names, const LocalFeaturesPtr& lf) {
    Value out = Value::dict();
    const format::ExpressionRenderer renderer(lf);
    for (const auto& name : feature_names) {
        // The try block sits inside the loop so that one feature that cannot be rendered gets its
        // error text as its formula while the others still get theirs.
        try {
            const Value id = object_value(std::make_shared<IdentifierExpr>(name));
            out.as_dict().set(Value(name), Value(format::pretty_print(renderer.render(id, true), 200)));
        } catch (const std::exception& e) {
            out.as_dict().set(Value(name), Value(std::string("ERROR_COMPUTING_FORMULA : ") + e.what()));
        }
    }
    return out;
}

// ------------------------------------------------------------------ assembly

void check_graph_for_query(const CreateQueryArgs& args) {
    // The two null checks come first because the steps below dereference both pointers.
    if (!args.query_attributes)
        throw ApplicationException("QUERY-ATTRIBUTES-NOT-SET", "query_attributes=None should not be None!");
    if (!args.local_features_specific) throw TypeError("create_query() needs local_features_specific");
    const LocalFeaturesPtr& lf = args.local_features_specific;

    // 3. features that cannot be returned: warned about, not refused
    ExprPtr select = args.query_attributes->clause("select");
    // A select item that is not an expression makes require_expr throw; a POTENTIAL_MACRO_OR_UDF
    // item is merely logged and the query goes on.
    for (const Value& v : select->get_inner_exprs(lf.get()).items()) {
        const std::string name = require_expr(v, "select item")->get_value_feature_name();
        if (get_feature_function(name, *lf) == "POTENTIAL_MACRO_OR_UDF")
            log("velmora._engine.components.translator.query", LogLevel::WARNING,
                "Feature " + name + " cannot be returned in a select statement!");
    }
    // 4-7. the checks of the graph
    // The container's printed form is as long as the request: made only for a refusal.
    auto lf_text = [&lf] { return lf->repr(); };
    // The checks run from general to specific, and the later ones lean on the earlier: the
    // evaluation check lets a missing final node through because the query-writing check has
    // already refused it.
    if (!is_valid(*lf))
        throw UserException("NOT-VALID-IN-GENERAL", "local_features_specific=" + lf_text() + " is not valid in general!");
    if (args.options && (holds(*args.options, "transform_u") || holds(*args.options, "transform_c")) &&
        !is_valid_for_transform(*lf))
        throw UserException("NOT-VALID-FOR-TRANSFORM", "local_features_specific=" + lf_text() + " is not valid for transform!");
    if (!is_valid_for_query_writing(*lf))
        throw UserException("NOT-VALID-FOR-PERSISTENCE",
                            "local_features_specific=" + lf_text() + " is not valid for query writing!");
    const std::string reference = get_current_reference();
    // A request can switch this refusal off, in which case final nodes that are still unbound are
    // let through to the writing of the query.
    if (!is_valid_for_query_evaluation(*lf) && !request_switches_of(reference).unbound_features_allowed) {
        std::string unbound;
        // The first feature left unbound is shown where it is defined.
        Value location;
        // Goes through the final nodes again to gather the names, so that one refusal lists every
        // unbound final node, as in "x, y", while the location is that of the first.
        for (const auto& name : names_of(lf->final_nodes, "final_nodes")) {
            const std::string f = get_feature_function(name, *lf);
            // Must name the same functions as is_valid_for_query_evaluation. A function listed
            // there and not here would leave unbound empty, and the query would go on without a
            // refusal.
            if (f != "INPUT" && f != "VARIANT" && f != "MACRO") continue;
            if (unbound.empty()) location = feature_name_to_location(name, lf.get());
            unbound += (unbound.empty() ? "" : ", ") + name;
        }
        if (!unbound.empty())
            throw UserException("NOT-VALID-FOR-EVALUATION",
                                "Features " + unbound +
                                    " should be bound to values using BIND_VALUE(), BIND_VALUES() or BIND_COLUMNS() "
                                    "when evaluating the query with reference '" +
                                    reference + "'.",
                                location);
    }
    // 8. the dialect's function templates
    if (!matching_function_template(args.language))
        throw ApplicationException("LANGUAGE-NOT-IMPLEMENTED",
                                   "language=" + enum_debug_form(enum_value(args.language).as_enum()) +
                                       " is not implemented!");
}

ComputeFeaturesPerLayerOutputPtr layering_for_query(LocalFeatures& lf, const QueryLayering& layering) {
    // 9-15. the layering
    add_output_data("nodes", make_dict({{"final_nodes", lf.final_nodes},
                                        {"intermediary_nodes", lf.intermediary_nodes},
                                        {"isolated_features", lf.isolated_features}}));
    // Brings the derived node lists up to date before the layering reads them. The nodes output
    // above is recorded earlier and so shows the lists as the caller handed them over.
    lf.refresh();
    bool left_alone = false;
    // left_alone is filled in by the callback. Without a callback prepare_query runs and the flag
    // stays false, so the container is refreshed again after it.
    const Value layering_value = layering ? layering(left_alone) : lf.prepare_query();
    // A layering answered from what its caller held found the container as
    // the refresh above left it: a second refresh would find the same nodes.
    if (!left_alone) lf.refresh();
    // A value that is not an object and an object of another type both end as null here and are
    // refused by the check that follows.
    auto record = layering_value.is_object()
                      ? std::dynamic_pointer_cast<ComputeFeaturesPerLayerOutput>(layering_value.as_object())
                      : nullptr;
    if (!record) throw ApplicationException("LAYERING-OUTPUT-NOT-RECORD", "prepare_query gave no layering record");
    return record;
}

// The checks have to come before the layering: they establish that local_features_specific is not
// null, and the next line dereferences it. The empty braces stand for no layering callback, so
// prepare_query is used.
std::string create_query(const CreateQueryArgs& args) {
    check_graph_for_query(args);
    const ComputeFeaturesPerLayerOutputPtr layering = layering_for_query(*args.local_features_specific, {});
    return create_query(args, *layering);
}

// Does not run check_graph_for_query itself. A caller that brings its own layering must have run
// those checks first, because the container and the query's clauses are dereferenced here without
// a null test.
std::string create_query(const CreateQueryArgs& args, const ComputeFeaturesPerLayerOutput& layering) {
    const LocalFeaturesPtr& lf = args.local_features_specific;
    const std::vector<std::string>& features_non_affected = args.features_non_affected;
    const LanguageEnum language = args.language;
    const Value qa_value = object_value(args.query_attributes);
    const std::vector<std::string> final_nodes = names_of(lf->final_nodes, "final_nodes");
    const bool unbound_allowed = current_request_switches().unbound_features_allowed;
    // Looked up again although check_graph_for_query tests it too, since this overload can be
    // called directly and the getter itself is needed for the settings below.
    const std::optional<FunctionTemplateGetter> getter = matching_function_template(language);
    if (!getter)
        throw ApplicationException("LANGUAGE-NOT-IMPLEMENTED",
                                   "language=" + enum_debug_form(enum_value(language).as_enum()) + " is not implemented!");

    const Value lf_value = object_value(lf);
    add_output_data("local_features create_query before prepare", lf_value);
    using LayeringField = ComputeFeaturesPerLayerOutput::Field;
    // This order decides the order of the CTEs: the plan is built from these pairs, lowest layer
    // first.
    const Value with_report = sorted_layers(layering.field_value(LayeringField::FEATURES_PER_LAYER_WITH_REPORT));
    {
        // Deferred, the fields are read from the layout as it stands now
        // (kept as it is: a field changed later copies the record's own
        // first), so the output is never pending.
        auto layers_output = [with_report](const ComputeFeaturesPerLayerOutput::Layout& laid) {
            auto field = [&laid](LayeringField f) { return ComputeFeaturesPerLayerOutput::field_value(laid, f); };
            return make_dict({{"features_per_layer_min_sorted", sorted_layers(field(LayeringField::FEATURES_PER_LAYER_MIN))},
                              {"features_per_layer_max_sorted", sorted_layers(field(LayeringField::FEATURES_PER_LAYER_MAX))},
                              {"features_per_layer_with_report_sorted", with_report},
                              {"dependencies_recursive_explicit_nodes",
                               field(LayeringField::DEPENDENCIES_RECURSIVE_EXPLICIT_NODES)}});
        };
        // The deferred function captures this pointer, which keeps the layout alive until the
        // output is read, possibly after the record itself is gone.
        std::shared_ptr<const ComputeFeaturesPerLayerOutput::Layout> laid = layering.kept_layout();
        add_output_data("compute features per layer (create)",
                        output_deferral_allowed()
                            ? Value(std::make_shared<DeferredValue>([layers_output, laid] { return layers_output(*laid); }))
                            : layers_output(*laid));
    }
    add_output_data("local_features create_query", lf_value);

    // 16. the request-wide template parameters
    const std::vector<std::string> options = names_of(lf->options, "options");
    JexprSettings settings;
    settings.local_features = lf;
    settings.language = language;
    {
        // The layout refers to nodes by id, so the ids are turned into names here and handed on as
        // a list that the settings own.
        const ComputeFeaturesPerLayerOutput::Layout& laid = layering.layout();
        std::vector<std::string> explicit_names;
        explicit_names.reserve(laid.explicit_nodes.size());
        for (const dag::NodeId id : laid.explicit_nodes) explicit_names.push_back(laid.names.name(id));
        settings.explicit_nodes = std::make_shared<const ExplicitNames>(std::move(explicit_names));
    }
    const Value first_layers = layering.field_value(LayeringField::LAYER_FOR_FEATURE_MIN);
    settings.layer_for_feature_min = std::make_shared<const Dict>(first_layers.as_dict());
    settings.get_function_template_func = *getter;
    // options is the list held by the container. args.options, passed in by the caller, is a
    // separate list; it is the one handed to query_aggregate and query_final.
    if (holds(options, "transform_a"))
        settings.identifier_wrapper = callable("x_prefix", [](const ValueList& a, const Dict&) {
            // In a transform_a query an identifier is qualified with x, so price is written as
            // x.price.
            return Value("x." + py_str(a.at(0)));
        });
    // The hash is taken over the final node names in their order, so [a, b] hashes the text a|b.
    // The separator keeps lists such as [ab, c] and [a, bc] from giving the same text.
    std::string joined;
    for (size_t i = 0; i < final_nodes.size(); ++i) joined += (i ? "|" : "") + final_nodes[i];
    const std::string cte_prefix = "CTE_" + alphanum_hash(Value(joined)) + "_";
    // Templates compare this with the stage's own layer to decide whether a comma follows, as the
    // TRANSFORM_U frame does. It therefore has to be known before the first stage is rendered.
    int64_t last_layer = 0;
    for (const Value& pair : with_report.items()) last_layer = std::max(last_layer, pair.items()[0].as_int());

    StageParams params;
    // The settings must be complete at this point, including the identifier wrapper and the
    // template getter, because the expression function is made from them here and used for the
    // stages that follow.
    params.jexpr = jexpr_factory(settings);
    params.ne = ne_function();
    params.wi = wi_sql_factory(language);
    params.gt = get_type_factory(language, "str", lf);
    params.gto = get_type_factory(language, "object", lf);
    params.gie = get_inner_exprs_factory(lf);
    params.ks = get_bind_keys_query_factory(language, lf);
    params.qvlh = query_vl_helper_factory(language, false, lf);
    params.cte_prefix = cte_prefix;
    params.last_layer = last_layer;
    // Uses the first layer of each feature, so the filter is attached where its feature first
    // becomes available. where_by_layer covers the whole query, and the stage loop asks for the
    // part of one layer at a time.
    params.where_by_layer =
        get_where_by_layer(first_layers, object_value(args.query_attributes->clause("where")), *lf);
    params.layer_for_feature_min = first_layers;
    params.local_features = lf;
    params.query_attributes = args.query_attributes;
    params.indent = indent_function();
    params.zip = zip_function();
    params.language = language;
    params.language_enum = language_enum_object();

    // 17-19. the plan
    if (language != LanguageEnum::DUCKDB && language != LanguageEnum::TRINO && language != LanguageEnum::BIGQUERY &&
        language != LanguageEnum::DATAFUSION && language != LanguageEnum::QUERYPLAN)
        throw UserException("LANGUAGE-NOT-SUPPORTED",
                            "language=" + enum_debug_form(enum_value(language).as_enum()) + " is not supported.");
    // The inputs of a nested transform query are fed by the query around it.
    if (!unbound_allowed && language != LanguageEnum::QUERYPLAN && !holds(options, "transform_a") &&
        !holds(options, "transform_u") && !holds(options, "transform_c") && !holds(options, "transform_l"))
        refuse_inputs_without_values(*lf, final_nodes);
    // The same stage objects are held twice: typed for the loop below, and as a list value for
    // templates and outputs. The pointers are shared, so a change to a stage shows in both.
    std::vector<QueryPlanStagePtr> plan;
    Value plan_value = Value::list();
    for (const Value& pair : with_report.items()) {
        plan.push_back(compute_query_plan_stage(pair.items()[0].as_int(), names_of(pair.items()[1], "layer names"), options,
                                                first_layers.as_dict(), *lf));
        plan_value.items().push_back(object_value(plan.back()));
    }
    // Without a stage the text would be a WITH that has no CTE after it, so the query is refused.
    if (plan.empty()) throw ApplicationException("EMPTY-QUERY-PLAN", "The layering gave no layer to write.");
    params.query_plan = plan_value;

    // 20-22. the plan display. Few callers read it, and it is as long as the
    // container: written when first read, where the request allows.
    DeferredTextPtr deferred = language != LanguageEnum::QUERYPLAN && output_deferral_allowed()
                                   ? deferred_plan_display(qa_value, lf, plan)
                                   : nullptr;
    // There is no deferred display in three cases: the language is QUERYPLAN, whose text is needed
    // at once; the request does not allow deferral; or a computed name is not a feature of the
    // container. The display is then written immediately.
    if (deferred) {
        add_output_data("query_plan_to_display", Value(std::static_pointer_cast<Object>(std::move(deferred))));
    } else {
        std::optional<std::string> shown = plan_display_text(qa_value, lf, plan);
        if (!shown) {
            // A function-local static, so the template is compiled the first time this path is
            // taken and reused by later requests.
            static const TemplateCompiled plan_display(kPlanDisplay);
            Dict display;
            display.set(Value("local_features_specific"), lf_value);
            display.set(Value("pprint"), callable("pprint", [](const ValueList& a, const Dict&) {
                            return Value(plan_display_json(a.at(0)));
                        }));
            shown = params.render(plan_display, &display);
        }
        // For QUERYPLAN the display is the result itself. It is returned without the
        // START_OF_QUERY and END_OF_QUERY marks, and no CTE is written.
        if (language == LanguageEnum::QUERYPLAN) return std::move(*shown);
        add_output_data("query_plan_to_display", Value(std::move(*shown)));
    }
    add_output_data("query_plan", plan_value);

    // Stage rendering: one CTE per stage into one buffer.
    static const TemplateCompiled source_array_frame(kSourceArray);
    static const TemplateCompiled generic_frame(kGeneric);
    static const TemplateCompiled debug_comment(kDebugComment);
    const Value empty_expr = object_value(std::make_shared<EmptyExpr>());
    std::string text = "WITH\n";
    for (const QueryPlanStagePtr& stage : plan) {
        const CteTypeEnum kind = stage->cte_type;
        if (single_feature_kind(kind) && stage->fields_or_features_to_compute.size() != 1)
            throw UserException(cte_type_text(kind) + "-IS-MULTIPLE",
                                cte_type_text(kind) +
                                    " should have one and only one feature to compute, not stage.fields_or_features_to_compute=" +
                                    py_repr(names_value(stage->fields_or_features_to_compute)));
        // Computed names go first and reported names after them. The nodes follow this order,
        // which is what makes nodes[0] the computed feature in the GENERIC template.
        std::vector<std::string> identifiers = stage->fields_or_features_to_compute;
        identifiers.insert(identifiers.end(), stage->fields_or_features_to_report.begin(),
                           stage->fields_or_features_to_report.end());
        // Has to be built before the next call, which moves identifiers away.
        ExprPtr nodes = feature_names_to_expr(identifiers);
        params.set_stage(stage->layer, std::move(identifiers), std::move(nodes), kind);
        // Depends on the layer that set_stage has just put into params, so it cannot be moved
        // above that call.
        const Value where = where_for_layer(params);
        ExprPtr where_expr = require_expr(where, "where_for_this_layer");
        // The two standard kinds are the ones accepted with a filter. On any other kind a filter
        // is refused here, so that it is not silently left out of the result.
        if (where_expr->get_inner_exprs(lf.get()).items().size() > 0 && kind != CteTypeEnum::STANDARD &&
            kind != CteTypeEnum::STANDARD_ARRAY)
            throw UserException("WHERE-FOR-THIS-LAYER-NOT-EMPTY", "WHERE for this layer is not empty for stage " +
                                                                      std::to_string(stage->layer) + " with cte type " +
                                                                      cte_type_text(kind));
        // The comment is appended before the stage's CTE, so in the finished text it stands
        // directly above the SQL it describes.
        if (args.debug_mode) {
            Dict d;
            d.set(Value("ne"), ne_function());
            d.set(Value("jexpr"), params.jexpr);
            d.set(Value("reference"), args.reference);
            d.set(Value("stage"), object_value(stage));
            d.set(Value("features_non_affected"), names_value(features_non_affected));
            d.set(Value("where_for_this_layer"), where);
            d.set(Value("local_features"), lf_value);
            text += inert_debug_comment(debug_comment.render(d));
        }
        switch (kind) {
            case CteTypeEnum::SOURCE_ARRAY:
                text += params.render(source_array_frame);
                // An element query that selects the element's own fields
                // computes nothing after them: no CTE follows this one.
                if (stage == plan.back() && text.ends_with(",")) text.pop_back();
                break;
            case CteTypeEnum::KEYS_AND_INPUTS:
                text += query_keys_and_inputs(params, stage, lf);
                break;
            case CteTypeEnum::STANDARD:
                text += query_standard(params, lf);
                break;
            case CteTypeEnum::STANDARD_ARRAY:
                text += query_standard_array(params, lf, features_non_affected);
                break;
            case CteTypeEnum::GENERIC: {
                // Holds the entries that the GENERIC template needs beyond the shared ones.
                // cte_prefix, layer, nodes and jexpr are not set here and come from params.
                Dict g;
                g.set(Value("features_non_affected"), names_value(features_non_affected));
                g.set(Value("fields_or_features_to_report"), names_value(stage->fields_or_features_to_report));
                g.set(Value("fields_or_features_to_compute"), names_value(stage->fields_or_features_to_compute));
                g.set(Value("where_for_this_layer"), where);
                text += params.render(generic_frame, &g);
                break;
            }
            case CteTypeEnum::UNNEST:
                // An UNNEST stage cannot carry other features along. The message shows them in
                // their written form, and the location is taken from the same list, so the user is
                // pointed to what has to leave the result set.
                if (!stage->fields_or_features_to_report.empty()) {
                    throw UserException("UNNEST-WITH-REPORT",
                                        "Only return unnested features and features derived from them. Don't include "
                                        "any other features in the result set. In this case: " +
                                            py_repr(names_value(written_forms(stage->fields_or_features_to_report, lf))) +
                                            ".",
                                        location_of_written_first(stage->fields_or_features_to_report, lf));
                }
                text += query_unnest(stage->fields_or_features_to_compute[0], params, lf);
                break;
            case CteTypeEnum::AGGREGATE:
                text += query_aggregate(stage->fields_or_features_to_compute[0], lf, params,
                                        stage->fields_or_features_to_report,
                                        args.options.value_or(std::vector<std::string>{}));
                break;
            case CteTypeEnum::AGGREGATE_ARRAY:
                text += query_aggregate_array(lf, params, features_non_affected);
                break;
            case CteTypeEnum::ARRAY_MERGE_JOIN: {
                if (stage->fields_or_features_to_compute.empty())
                    throw ApplicationException("ARRAY-MERGE-JOIN-WITHOUT-FEATURE",
                                               "An ARRAY_MERGE_JOIN layer computes no feature.");
                // Copied because features_non_affected refers to the caller's arguments, and the
                // reported names of this stage must not remain in it for the stages that follow.
                std::vector<std::string> carried = features_non_affected;
                carried.insert(carried.end(), stage->fields_or_features_to_report.begin(),
                               stage->fields_or_features_to_report.end());
                text += query_array_merge_join(stage->fields_or_features_to_compute[0], params, lf, carried);
                break;
            }
            case CteTypeEnum::TRANSFORM_L: {
                // The same combined list as for ARRAY_MERGE_JOIN: the unaffected features first,
                // then the ones this stage reports.
                std::vector<std::string> carried = features_non_affected;
                carried.insert(carried.end(), stage->fields_or_features_to_report.begin(),
                               stage->fields_or_features_to_report.end());
                text += query_transform_l(stage->fields_or_features_to_compute[0], params, lf, carried, language);
                break;
            }
            case CteTypeEnum::TRANSFORM_U: {
                static const TemplateCompiled frame(kTransformUFrame);
                Dict framed;
                // The inner query is passed as a value and not as template source, so braces
                // inside its SQL are inserted as they stand. A reference that is not a string
                // reaches the writer as an empty text.
                framed.set(Value("query_transform_u"),
                           Value(query_transform_u(stage->fields_or_features_to_compute[0],
                                                   stage->fields_or_features_to_report, params,
                                                   args.reference.is_str() ? args.reference.as_str() : "", lf)));
                text += params.render(frame, &framed);
                break;
            }
            case CteTypeEnum::SOURCE:
                text += query_source(params, lf);
                break;
            case CteTypeEnum::EXTEND_ROW:
            case CteTypeEnum::EXTEND_ARRAY_OF_ROWS: {
                // With no base the union is made with an empty container, so a combined container
                // exists either way. Its language is then set from lf, so that a base written for
                // another language does not decide it.
                LocalFeaturesPtr base = local_features_of_value(get_local_features_base());
                LocalFeaturesPtr both = base ? base->union_with(*lf) : lf->union_with(LocalFeatures());
                both->set_language(lf->language());
                text += query_extend(stage->fields_or_features_to_compute[0], both, params,
                                     stage->fields_or_features_to_report, language);
                break;
            }
            default:
                // Kinds without a case of their own end here, where query_error supplies the text
                // in place of a CTE.
                text += query_error(params);
                break;
        }
    }
    // A transform_a query ends with an array form; any other query, the other transforms included,
    // ends with query_final.
    if (holds(options, "transform_a"))
        text += query_final_array(params, features_non_affected);
    else
        text += query_final(params, args.options.value_or(std::vector<std::string>{}), args.reference);
    if (holds(options, "transform_c")) {
        // The text is laid out before it is wrapped, whatever caller_lays_out says, and the
        // wrapped result is not laid out again here.
        text = query_final_wrapper_transform_c(params, beautify(text), args.reference);
    } else if (!args.caller_lays_out) {
        // Skipped when the caller does the layout itself; the text is then returned as the writers
        // produced it.
        text = beautify(text);
    }
    // The reference stands inside block comments, so a closing mark in it would end the comment
    // early and turn the rest into SQL. A missing reference is written as None.
    const std::string ref =
        inert_in_block_comment(args.reference.is_none() ? "None" : py_str(args.reference));
    return "/* START_OF_QUERY reference: " + ref + " */\n\n" + text + "\n\n/* END_OF_QUERY reference: " + ref + " */\n";
}

}  // namespace velmora
