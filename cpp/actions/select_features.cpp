#include "actions/select_features.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "actions/action_support.hpp"
#include "actions/feature_names.hpp"
#include "actions/orchestrator.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "datamodel/types.hpp"
#include "registry/feature_lookup.hpp"
#include "parser/model/feature_record.hpp"
#include "shared/errors.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/log.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"
#include "translator/dag/layers.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/inference/typing_seal.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

namespace {

constexpr const char* SELECT_MODULE = "velmora._engine.components.actions.select_features";

Value dict_entry(const Value& map, const char* key) {
    const Value v = lookup_item(map, Value(key));
    return v.is_none() ? Value::dict() : v;
}

bool has_key(const Value& map, const char* key) {
    return map.is_dict() && map.as_dict().contains(Value(key));
}

bool has_items(const Value& map, const char* key) {
    const Value v = lookup_item(map, Value(key));
    return v.is_sequence() && !v.items().empty();
}

ExprPtr typed_array(const char* element, const ValueList& values) {
    return std::make_shared<ArrayExpr>(Value::list(values), ArrayType::make(ScalarType::make(element)));
}

ExprPtr identifiers(const std::vector<std::string>& names) {
    ValueList values;
    for (const auto& name : names) values.push_back(Value(Expression::Identifier(name)));
    return typed_array("FEATURE", values);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The list bindings of the request: every feature of its container counts,
// whichever statement reads it.
int64_t list_bindings(const LocalFeatures& lf) {
    int64_t bindings = 0;
    // Read in place: every feature of the request is asked, none is kept.
    for (const auto& [_, held] : lf.features()->items()) {
        const std::string_view function = feature_of_value(held)->function;
        if (function == "BIND_VALUES" || function == "BIND_COLUMNS") ++bindings;
    }
    return bindings;
}

// Refuses an implicit cross product of two or more list bindings.
void check_cross_product(int64_t bindings, bool for_cross) {
    if (!for_cross && bindings >= 2)
        throw UserException("FOR-CROSS-REQUIRED",
                            "The query contains " + std::to_string(bindings) +
                                " BIND_VALUES/BIND_COLUMNS bindings which produces a cross product. Use FOR CROSS to "
                                "explicitly opt into cross product behavior, or use a single binding with ROW tuples "
                                "for pairing.");
}

// The part of the request's base container that one SELECT statement is
// translated from. A request of one SELECT gives it the whole base. With
// several, each gets the features that the statements before it (since the
// SELECT before) define, those it selects, and those these read, wherever
// defined: its SQL, inputs, outputs and plan display then speak of its own
// features only, instead of every statement's, and a request costs in
// proportion to its statements rather than their square.
class StatementParts {
public:
    StatementParts(const AntlrActions& actions, const GetFeatureDetailsFromAntlrActionsOutput& fd) {
        // The statements carry no number of their own (every action has
        // query_num 0): a SELECT is told by its place among the actions. Its
        // WITH clause comes as a CREATE FEATURES action just before it.
        size_t selects = 0;
        std::vector<size_t> owner;  // per defining action: the SELECT after it
        std::vector<size_t> sizes;  // per defining action: its records
        std::vector<bool> single;   // per defining action: a CREATE FEATURE
        for (const auto& action : actions.actions) {
            const OlvexActionType kind = action->get_action_type();
            if (kind == OlvexActionType::SELECT_FEATURES) {
                ++selects;
                continue;
            }
            if (kind != OlvexActionType::CREATE_FEATURE && kind != OlvexActionType::CREATE_FEATURES) continue;
            const Value features = action->get(Value("features"));
            owner.push_back(selects);
            sizes.push_back(features.is_sequence() ? features.items().size() : 0);
            single.push_back(kind == OlvexActionType::CREATE_FEATURE);
        }
        if (selects < 2) return;
        // The builder lists the records of the CREATE FEATURE actions first,
        // then those of the CREATE FEATURES actions, each in action order.
        const ValueList& records = fd.antlr_features.items();
        size_t at = 0;
        std::vector<std::pair<size_t, std::string>> defined;
        for (const bool first_pass : {true, false}) {
            for (size_t k = 0; k < owner.size(); ++k) {
                if (single[k] != first_pass) continue;
                for (size_t i = 0; i < sizes[k]; ++i, ++at) {
                    if (at >= records.size()) return;
                    const RecordRef record = RecordRef::of(records[at]);
                    const Value* name = record ? record.get(RecordKey::feature_absolute_name) : nullptr;
                    if (name && name->is_str()) defined.emplace_back(owner[k], name->as_str());
                }
            }
        }
        // Records laid out otherwise than counted: every SELECT is given the
        // whole base, as a request of one is.
        if (at != records.size()) return;
        defined_.assign(selects + 1, {});
        for (auto& [select, name] : defined) defined_[select].push_back(std::move(name));
        several_ = true;
    }

    // The container of the `select`-th SELECT statement (from 0).
    LocalFeaturesPtr container_for(size_t select, const QueryAttributes& qa) {
        const LocalFeaturesPtr base = local_features_of_value(get_local_features_base());
        if (!base) return std::make_shared<LocalFeatures>();
        if (!several_) return base->share_features();
        if (base != cut_from_) {
            cutter_.emplace(*base);
            cut_from_ = base;
        }
        std::vector<std::string> roots = select < defined_.size() ? defined_[select] : std::vector<std::string>{};
        for (const char* clause : {"select", "select_hidden"})
            if (ExprPtr expr = qa.clause(clause))
                for (auto& name : expr_to_feature_names(*expr)) roots.push_back(std::move(name));
        std::vector<std::string> names;
        try {
            if (base != bound_in_) {
                binders_ = binders_of(*base);
                bound_in_ = base;
            }
            names = read_closure(roots, *base, binders_);
        } catch (...) {
            if (is_host_interrupt(std::current_exception())) throw;
            // A feature whose reads cannot be told here is translated as
            // before, from the whole base, where the fetch reports it.
            return base->share_features();
        }
        LocalFeaturesPtr part = base->share_features_of(names);
        cutter_->seal(*part);
        return part;
    }

private:
    using Binders = std::unordered_map<std::string, std::vector<std::string>>;

    // The bindings of the base by the features they bind: a binding is no
    // read of what it binds, yet a FOR clause of one statement binds the
    // feature wherever the request reads it.
    static Binders binders_of(const LocalFeatures& base) {
        Binders binders;
        for (const auto& [name, value] : base.features()->items()) {
            const Feature* feature = feature_in_value(value);
            if (!feature) continue;
            const std::string& function = feature->function;
            if (function != "BIND_VALUES" && function != "BIND_SQL" && function != "BIND_SQL_OR" &&
                function != "BIND_COLUMNS" && function != "EXTERNAL_WITH_BINDINGS")
                continue;
            const ExprPtr bound = feature->param("features");
            if (!bound) continue;
            const Value names = bound->get_inner_values(&base);
            if (!names.is_sequence()) continue;
            for (const Value& one : names.items())
                if (one.is_str()) binders[one.as_str()].push_back(name.as_str());
        }
        return binders;
    }

    // The held names reached from `roots` through the features' reads
    // (feature literals included, as variants and macros name features so)
    // and the bindings of what is reached.
    static std::vector<std::string> read_closure(const std::vector<std::string>& roots, const LocalFeatures& base,
                                                 const Binders& binders) {
        std::unordered_set<std::string> reached;
        std::vector<std::string> pending;
        auto reach = [&](const std::string& name) {
            if (base.contains(name) && reached.insert(name).second) pending.push_back(name);
        };
        for (const std::string& name : roots) reach(name);
        while (!pending.empty()) {
            const std::string name = std::move(pending.back());
            pending.pop_back();
            if (const auto bound = binders.find(name); bound != binders.end())
                for (const std::string& binding : bound->second) reach(binding);
            for (const std::string& read : compute_direct_dependencies(name, base, nullptr, true)) reach(read);
            const FeaturePtr feature = base.get(name);
            if (feature && feature->unnamed_dependencies.is_dict())
                for (const auto& [unnamed, _] : feature->unnamed_dependencies.as_dict().items())
                    if (unnamed.is_str()) reach(unnamed.as_str());
        }
        return {reached.begin(), reached.end()};
    }

    bool several_ = false;
    // Per SELECT, the names that the defining statements before it give.
    std::vector<std::vector<std::string>> defined_;
    LocalFeaturesPtr cut_from_, bound_in_;
    Binders binders_;
    std::optional<inference::TypingSealCutter> cutter_;
};

// A star selects the features its listing gives, as the request's base
// container loaded them, each once.
std::vector<std::string> with_listed_features(const std::vector<std::string>& features) {
    if (std::none_of(features.begin(), features.end(), [](const std::string& f) { return f.starts_with("*"); }))
        return features;
    std::vector<std::string> out;
    for (const std::string& feature : features) {
        if (!feature.starts_with("*")) {
            out.push_back(feature);
            continue;
        }
        for (std::string& listed : feature_expressions_to_feature_names({feature})) out.push_back(std::move(listed));
    }
    return distinct_names(out);
}

void select_one(const AntlrAction& action, LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& fd,
                const std::optional<std::vector<std::string>>& options, bool debug_mode,
                const std::optional<std::string>& reference,
                const std::optional<std::vector<std::string>>& features_non_affected, const Value& transform_funcs,
                StatementParts& parts, size_t select, int64_t bindings) {
    LocalFeatures& lf = *fd.local_features;
    std::vector<std::string> features;
    const Value listed = action.get(Value("features"));
    if (!listed.is_none())
        for (const Value& id : iterate_items(listed)) features.push_back(feature_name_of_id(fd.ids_to_feature_names, id));

    if (options && contains(*options, "transform_u")) features = with_inputs_for_star(features, lf);
    features = with_listed_features(features);
    if (features.empty()) throw UserException("SELECT-FEATURES-NO-FEATURES", "No features to select");

    const Value properties = action.get(Value("properties"));
    const Value qs = dict_entry(properties, "query_properties_qs");
    const Value qnw = dict_entry(properties, "query_properties_qnw");
    if (log_enabled(SELECT_MODULE, LogLevel::DEBUG))
        log(SELECT_MODULE, LogLevel::DEBUG, "Processing SELECT_FEATURES action",
            make_dict({{"query_properties_qs", qs}, {"query_properties_qnw", qnw}}));

    if (lookup_item(qs, Value("trace")).truthy()) {
        features = expand_trace_features(features, lf);
        Value traced = Value::list();
        for (const auto& name : features) traced.items().push_back(Value(name));
        add_output_data("trace_expanded_features", traced);
    }
    const bool for_cross = lookup_item(qs, Value("for_cross")).truthy();

    auto qa = std::make_shared<QueryAttributes>();
    std::vector<std::string> hidden;
    // A literal written as the condition or as a sort key is no feature, and
    // ORDER BY 1 would read as the first column where the SQL runs.
    if (has_key(qs, "where")) {
        const Value id = lookup_item(qs, Value("where"));
        if (literal_of_id(fd.ids_to_exprs, id))
            throw UserException("WHERE-CANNOT-BE-LITERAL",
                                "The WHERE clause of a query cannot be a literal, even TRUE or FALSE.",
                                location_of_id(fd.antlr_features, id));
        const std::string where = feature_name_of_id(fd.ids_to_feature_names, id);
        qa->set_clause("where", Value(Expression::Identifier(where)));
        hidden.push_back(where);
    }
    if (has_items(qnw, "order_by")) {
        std::vector<std::string> order_by;
        for (const Value& id : lookup_item(qnw, Value("order_by")).items()) {
            if (literal_of_id(fd.ids_to_exprs, id))
                throw UserException("ORDER-BY-CANNOT-BE-LITERAL",
                                    "An ORDER BY key cannot be a literal: the rows are sorted by features, not by the "
                                    "place of a column.",
                                    location_of_id(fd.antlr_features, id));
            order_by.push_back(feature_name_of_id(fd.ids_to_feature_names, id));
        }
        qa->set_clause("order_by", Value(identifiers(order_by)));
        hidden.insert(hidden.end(), order_by.begin(), order_by.end());
    }
    for (const char* key : {"order_by_asc_desc", "order_by_nulls"}) {
        if (!has_items(qnw, key)) continue;
        ValueList keywords;
        for (const Value& id : lookup_item(qnw, Value(key)).items()) keywords.push_back(lookup_parse_id(fd.ids_to_exprs, id));
        qa->set_clause(key, Value(typed_array("KEYWORD", keywords)));
    }
    for (const char* key : {"limit", "offset"})
        if (has_key(qnw, key)) qa->set_clause(key, lookup_parse_id(fd.ids_to_exprs, lookup_item(qnw, Value(key))));
    qa->set_clause("select_hidden", Value(identifiers(hidden)));
    qa->set_clause("select", Value(feature_names_to_expr(features)));

    std::shared_ptr<QueryAttributes> attributes = qa;
    if (const Value hook = lookup_item(transform_funcs, Value("query_attributes")); !hook.is_none()) {
        if (!hook.is_object()) throw TypeError("'" + hook.type_name() + "' object is not callable");
        const Value result = hook.as_object()->call({Value(qa)}, Dict());
        attributes = result.is_object() ? std::dynamic_pointer_cast<QueryAttributes>(result.as_object()) : nullptr;
        if (!attributes)
            throw TypeError("the hook query_attributes must return a QueryAttributes, not " + result.type_name());
    }
    add_output_data("query_attributes", Value(attributes));

    check_cross_product(bindings, for_cross);

    FetchSqlQueryArgs fetch;
    fetch.query_attributes = attributes;
    // The fetch copies the base's features only when it may change them.
    fetch.local_features_specific = parts.container_for(select, *attributes);
    fetch.features_non_affected = features_non_affected;
    fetch.language = language;
    fetch.options = options;
    fetch.debug_mode = debug_mode;
    fetch.reference = reference;
    const FetchSqlQueryOutputPtr result = fetch_sql_query(fetch);
    add_output_data("query_sql", Value(result->query));
    add_output_data("query_inputs", result->inputs);
    add_output_data("query_outputs", result->outputs);
    if (!result->credential_references.items().empty())
        add_output_data("credential_references", result->credential_references);
}

bool changes_granularity(const std::string& function) {
    return function == "AGGREGATE" || function == "UNNEST" || is_aggregate_function(function);
}

bool is_unnamed(const std::string& name) { return name.rfind("UNNAMED_", 0) == 0; }

// A function as the query writes it: an aggregate's entry is the written
// name behind "AGG_" (SUM for AGG_SUM).
std::string written_function(const std::string& function) {
    return function.starts_with("AGG_") && is_aggregate_function(function) ? function.substr(4) : function;
}

}  // namespace

std::vector<std::string> with_inputs_for_star(const std::vector<std::string>& names, const LocalFeatures& lf) {
    std::vector<std::string> inputs;
    for (const auto& [name, _] : lf.all_items())
        if (get_feature_function(name, lf) == "INPUT") inputs.push_back(name);
    return names_of(replace_item_by_items(names_value(names), Value("*"), names_value(inputs)), "features");
}

std::vector<std::string> expand_trace_features(const std::vector<std::string>& features_to_select,
                                               LocalFeatures& lf) {
    ValueList nodes;
    for (const auto& name : features_to_select) nodes.push_back(Value(name));
    std::vector<std::string> chain;
    std::unordered_set<std::string> in_chain;
    auto add = [&](const std::string& name) {
        if (in_chain.insert(name).second) chain.push_back(name);
    };
    for (const auto& name : get_upstream_dependencies(nodes, lf, nullptr, false)) add(name);
    for (const auto& name : features_to_select) add(name);

    std::vector<std::string> entries;
    for (const auto& name : chain) {
        const std::string function = get_feature_function(name, lf);
        if (!changes_granularity(function)) continue;
        const std::string written = written_function(function);
        const std::string label = is_unnamed(name) ? "(intermediate " + written + " dependency)" : name;
        entries.push_back(label + " (" + written + ")");
    }
    if (!entries.empty()) {
        std::string listed;
        for (size_t i = 0; i < entries.size(); ++i) listed += (i ? ", " : "") + entries[i];
        throw UserException("TRACE-UNSUPPORTED-GRANULARITY",
                            "SELECT TRACE is not supported when the dependency chain includes aggregate or unnest "
                            "features that change row granularity: " +
                                listed);
    }

    std::vector<std::string> named;
    for (const auto& name : chain)
        if (!is_unnamed(name)) named.push_back(name);
    if (named.empty()) return features_to_select;

    dag::NameTable names;
    dag::DepMap graph;
    for (const auto& name : chain) {
        std::vector<dag::NodeId> deps;
        for (const auto& dep : compute_direct_dependencies(name, lf, nullptr, false))
            if (in_chain.count(dep)) deps.push_back(names.intern(dep));
        graph.add(names.intern(name), std::move(deps));
    }
    std::vector<dag::NodeId> explicit_ids;
    for (const auto& name : named) explicit_ids.push_back(names.intern(name));
    const dag::DepMap reduced = dag::filter_dag_preserve_dependencies(graph, explicit_ids, names);
    std::unordered_map<std::string, int64_t> layer_of;
    for (const auto& [id, layer] : dag::topological_layers(reduced, names)) layer_of[names.name(id)] = layer;

    auto layer = [&](const std::string& name) {
        auto it = layer_of.find(name);
        return it == layer_of.end() ? int64_t{0} : it->second;
    };
    std::stable_sort(named.begin(), named.end(), [&](const std::string& a, const std::string& b) {
        const int64_t la = layer(a), lb = layer(b);
        return la != lb ? la < lb : a < b;
    });
    return named;
}

void select_features(const AntlrActions& actions, LanguageEnum language,
                     const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                     const std::optional<std::vector<std::string>>& options, bool debug_mode,
                     const std::optional<std::string>& reference,
                     const std::optional<std::vector<std::string>>& features_non_affected,
                     const Value& transform_funcs) {
    const std::vector<AntlrActionPtr> selects = actions.where_type(OlvexActionType::SELECT_FEATURES).actions;
    if (selects.empty()) return;
    StatementParts parts(actions, feature_details);
    const int64_t bindings = list_bindings(*feature_details.local_features);
    for (size_t k = 0; k < selects.size(); ++k)
        select_one(*selects[k], language, feature_details, options, debug_mode, reference, features_non_affected,
                   transform_funcs, parts, k, bindings);
}

}  // namespace velmora
