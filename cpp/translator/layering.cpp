#include "translator/layering.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_template.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"
#include "translator/dag/audit.hpp"
#include "translator/dag/dag_values.hpp"
#include "translator/dag/layers.hpp"
#include "translator/dependencies.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

namespace {

using Names = std::vector<std::string>;

// Features that read data from outside: always a column of their own.
constexpr std::array<std::string_view, 5> kSourceFunctions = {"INPUT", "EXTERNAL_SQL_EXTRACT", "EXTERNAL_REDIS",
                                                             "EXTERNAL_VIEW_EXTRACT", "EXTERNAL_HTTP"};
// Features that bind values to other features: a column of their own when
// they bind an explicit node.
constexpr std::array<std::string_view, 4> kBindingFunctions = {"BIND_VALUES", "BIND_SQL", "BIND_SQL_OR",
                                                              "BIND_COLUMNS"};

template <size_t N>
bool one_of(const std::array<std::string_view, N>& set, std::string_view name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

// For each explicit name (in the order given), the explicit names it
// reaches through chains of direct dependencies (`direct`, which holds every
// explicit name as a key) that stay among the explicit names: depth first,
// the last dependency first, each name once per walk.
dag::DepMap recursive_explicit_dependencies(const dag::DepMap& direct, const std::vector<dag::NodeId>& explicit_ids,
                                            size_t id_count) {
    const std::vector<int32_t> position = direct.key_positions(id_count);
    std::vector<char> is_explicit(id_count, 0);
    for (dag::NodeId id : explicit_ids) is_explicit[static_cast<size_t>(id)] = 1;
    auto explicit_reads = [&](dag::NodeId id, auto&& take) {
        for (dag::NodeId d : direct.lists[static_cast<size_t>(position[static_cast<size_t>(id)])])
            if (is_explicit[static_cast<size_t>(d)]) take(d);
    };
    dag::DepMap out;
    out.keys.reserve(explicit_ids.size());
    out.lists.reserve(explicit_ids.size());
    // Each walk marks what it reached with its own number: no clearing between walks.
    std::vector<size_t> reached_by(id_count, 0);
    std::vector<dag::NodeId> stack;
    size_t walk = 0;
    for (dag::NodeId start : explicit_ids) {
        ++walk;
        std::vector<dag::NodeId> reached;
        explicit_reads(start, [&](dag::NodeId d) { stack.push_back(d); });
        while (!stack.empty()) {
            const dag::NodeId n = stack.back();
            stack.pop_back();
            if (reached_by[static_cast<size_t>(n)] == walk) continue;
            reached_by[static_cast<size_t>(n)] = walk;
            reached.push_back(n);
            explicit_reads(n, [&](dag::NodeId d) {
                if (reached_by[static_cast<size_t>(d)] != walk) stack.push_back(d);
            });
        }
        out.add(start, std::move(reached));
    }
    return out;
}

// The binding features of the container that bind an explicit node (a
// name of `explicit_names`).
Names connected_bindings(const LocalFeatures& lf, const dag::NameTable& explicit_names) {
    Names out;
    const auto binding = [](const std::string& f) { return one_of(kBindingFunctions, f); };
    if (!rewrites::any_feature_calls_where(lf, binding)) return out;
    for (const auto& [name, feature] : lf.all_items()) {
        if (!one_of(kBindingFunctions, feature->function)) continue;
        Value bound = get_feature_param(name, "features", lf)->get_inner_exprs(&lf);
        bool connected = false;
        for (const Value& item : bound.items()) {
            const std::string bound_name = require_expr(item, "a bound feature")->get_value_identifier();
            connected = explicit_names.find(bound_name) != dag::kNoNode || connected;
        }
        if (connected) out.push_back(name);
    }
    return out;
}

// How deep one column's inline expansion (a feature written inside the
// formula of the feature that reads it) may grow through named features
// before the layering gives the outermost of them a column of its own. A
// chain of features, each reading the one before, is no nested expression:
// written inline it would nest one expansion per feature without end, so it
// is cut into layers. Nesting inside one formula (its unnamed parts) is never
// cut and stays bounded by the renderer.
constexpr int kMaxInlineChainDepth = 64;
// The same for the size of what one column writes, counted in expansions:
// what stays written out at each read (a part of a formula read twice, a
// value read inside a subquery) doubles the text at each step of a chain
// that reads it twice.
constexpr double kMaxInlineExpansions = 256;
// DataFusion's SQL parser gives up on expressions nested about fifty levels
// deep (and may never return on a deep CAST), and every operator writes at
// least one level (its CAST): on DataFusion the parts of one formula are cut
// into layers too, this many expansions deep at most, so a sum of hundreds
// of terms plans there.
constexpr int kMaxInlineDepthDataFusion = 8;
// What is written under a guard cannot be cut into layers: nested past this
// many expansions it is refused on DataFusion, whose parser stops at fifty
// levels and never returned on IF nested 23 deep with a sum in each branch
// (47 expansions).
constexpr int kMaxGuardedDepthDataFusion = 44;
// The functions that compute some of their arguments only for some rows: a
// part written inside them must stay there, where its guard holds (IF(x = 0,
// 0, 10 // x) never divides by zero), so nothing under them is cut for
// DataFusion.
constexpr std::array<std::string_view, 6> kGuardingFunctions = {"IF",          "CASE_WHEN", "CASE_WHEN_VALUE",
                                                               "COALESCE_FN", "AND",       "OR"};

bool guards_its_arguments(const Feature& feature) {
    if (one_of(kGuardingFunctions, feature.function)) return true;
    // An aggregate that keeps only some rows (FILTER (WHERE ...)).
    if (!is_aggregate_function(feature.function)) return false;
    const Value* where = feature.params->get(Value("where"));
    const ExprPtr expr = where ? expr_of_value(*where) : nullptr;
    return expr && !expr->is_empty();
}

// The nodes of `graph` written under a guarding function, at any depth.
std::vector<char> guarded_nodes(const dag::DepMap& graph, const std::vector<int32_t>& position,
                                const dag::NameTable& names, const LocalFeatures& lf) {
    std::vector<char> guarded(names.size(), 0);
    std::vector<dag::NodeId> pending;
    auto deps_of = [&](dag::NodeId id) -> const std::vector<dag::NodeId>* {
        const int32_t at = position[static_cast<size_t>(id)];
        return at < 0 ? nullptr : &graph.lists[static_cast<size_t>(at)];
    };
    for (dag::NodeId id : graph.keys) {
        const FeaturePtr feature = lf.get(names.name(id));
        if (!feature || !guards_its_arguments(*feature)) continue;
        if (const auto* deps = deps_of(id)) pending.insert(pending.end(), deps->begin(), deps->end());
    }
    while (!pending.empty()) {
        const dag::NodeId id = pending.back();
        pending.pop_back();
        if (guarded[static_cast<size_t>(id)]) continue;
        guarded[static_cast<size_t>(id)] = 1;
        if (const auto* deps = deps_of(id)) pending.insert(pending.end(), deps->begin(), deps->end());
    }
    return guarded;
}

// The arrays one walk of an expression is inside, kept from walk to walk.
struct ExprWalk {
    std::vector<std::pair<const ValueList*, size_t>> open;
    std::vector<Value> held;  // keeps the element lists alive while walked
};

// Calls `visit` with the name of every identifier the expression reads, in
// the order and with the refusals of the dependency walk (feature literals
// not followed), without a list of names made for it.
template <class Visit>
void for_each_identifier(const Expr& expr, const LocalFeatures& lf, ExprWalk& walk, Visit&& visit) {
    walk.open.clear();
    walk.held.clear();
    const Expr* current = &expr;
    while (true) {
        if (current) {
            if (current->is_identifier()) {
                visit(current->value().as_str());
            } else if (current->is_array() || current->is_row()) {
                if (walk.open.size() >= kMaxExpressionNesting)
                    throw ApplicationException("EXPRESSION-NESTED-TOO-DEEPLY",
                                               "Expression nested too deeply: more than " +
                                                   std::to_string(kMaxExpressionNesting) + " levels of arrays");
                walk.held.push_back(current->get_inner_exprs(&lf));
                walk.open.emplace_back(&walk.held.back().items(), 0);
            }
            current = nullptr;
        }
        if (walk.open.empty()) return;
        auto& [items, next] = walk.open.back();
        if (next == items->size()) {
            walk.open.pop_back();
            walk.held.pop_back();
            continue;
        }
        current = require_expr((*items)[next++], "an array element").get();
    }
}

// Adds to `reads` (by id, sized for every id of `names`) how many times the
// feature's parameters read each name of the table, and lists in `counted`
// the ids it touched, for the caller to clear. Every feature of a chain
// passes here: the counts by id need no map made per feature.
void count_reads(const Feature& feature, const LocalFeatures& lf, const dag::NameTable& names,
                 std::vector<int>& reads, std::vector<dag::NodeId>& counted, ExprWalk& walk) {
    for (const auto& [name, param] : feature.params->items())
        if (ExprPtr expr = expr_of_value(param))
            for_each_identifier(*expr, lf, walk, [&](const std::string& read) {
                const dag::NodeId id = names.find(read);
                if (id == dag::kNoNode) return;
                if (reads[static_cast<size_t>(id)]++ == 0) counted.push_back(id);
            });
}

bool is_generated_name(const std::string& name) {
    return name.starts_with("UNNAMED_") || name.starts_with("ANONYMOUS_");
}

// Whether a value of the type can stand in a column that a later layer
// reads back: the values SQL computes, not the types, keywords, feature
// names, queries or indexes that only the templates of their readers use.
// Unknown (not yet typed) is no such value.
bool is_column_value(const Type& type) {
    if (type.is_array()) return is_column_value(*type.get_array_inner_type());
    if (type.is_row()) {
        for (const RowFieldPtr& field : type.get_row_inner_type())
            if (!is_column_value(*field->field_type())) return false;
        return true;
    }
    return type.is_numeric() || type.is_varchar() || type.is_boolean() || type.is_date() || type.is_timestamp() ||
           type.is_interval() || type.is_json() || type.is_family(DataTypeEnum::BITSTRING);
}

// The named features of `graph` that get a column of their own, so that the
// SQL stays linear in the features:
// - a feature whose formula would be written out more than once (read by
//   two features, or twice by one, where each reader is a column or is
//   itself written out once) becomes a column of a layer before its readers,
//   which then read its value by name;
// - a chain of features written inside one another is cut every
//   kMaxInlineChainDepth features, or where a column would write
//   kMaxInlineExpansions of them;
// - on DataFusion, any part of a formula, named or not, at which a column
//   would nest kMaxInlineDepthDataFusion expansions, unless it is written
//   under a guard or inside a subquery.
// Otherwise generated (unnamed) parts of a formula stay where they are
// written. The graph's depth comes from the request: the walks use explicit
// stacks. A cycle is left to the layering's own check.
std::vector<dag::NodeId> column_breaks(const dag::DepMap& graph, const std::vector<dag::NodeId>& explicit_ids,
                                       const dag::NameTable& names, const LocalFeatures& lf) {
    const size_t count = names.size();
    const std::vector<int32_t> position = graph.key_positions(count);
    std::vector<char> is_explicit(count, 0);
    for (dag::NodeId id : explicit_ids) is_explicit[static_cast<size_t>(id)] = 1;
    auto deps_of = [&](dag::NodeId id) -> const std::vector<dag::NodeId>* {
        const int32_t at = position[static_cast<size_t>(id)];
        return at < 0 ? nullptr : &graph.lists[static_cast<size_t>(at)];
    };
    // Post-order: every name after the names it reads.
    std::vector<dag::NodeId> order;
    order.reserve(count);
    {
        enum : char { kNew, kOpen, kDone };
        std::vector<char> state(count, kNew);
        std::vector<std::pair<dag::NodeId, size_t>> stack;
        for (dag::NodeId root : graph.keys) {
            if (state[static_cast<size_t>(root)] != kNew) continue;
            state[static_cast<size_t>(root)] = kOpen;
            stack.emplace_back(root, 0);
            while (!stack.empty()) {
                const dag::NodeId id = stack.back().first;
                const std::vector<dag::NodeId>* deps = deps_of(id);
                if (deps && stack.back().second < deps->size()) {
                    const dag::NodeId next = (*deps)[stack.back().second++];
                    if (state[static_cast<size_t>(next)] == kNew) {
                        state[static_cast<size_t>(next)] = kOpen;
                        stack.emplace_back(next, 0);
                    }
                    continue;
                }
                stack.pop_back();
                state[static_cast<size_t>(id)] = kDone;
                order.push_back(id);
            }
        }
    }
    std::vector<FeaturePtr> features(count);
    for (dag::NodeId id : order) features[static_cast<size_t>(id)] = lf.get(names.name(id));
    auto may_become_column = [&](dag::NodeId id) {
        const FeaturePtr& feature = features[static_cast<size_t>(id)];
        return feature && !is_generated_name(names.name(id)) && feature->feature_type &&
               is_column_value(*feature->feature_type);
    };
    // Whether a function's SQL reads its arguments inside a query of its
    // own: a column read there is a correlated reference, which DataFusion
    // cannot plan, where the formula written out is none. What is written
    // into such a formula stays written out there.
    const bool correlation_refused = lf.language() == LanguageEnum::DATAFUSION;
    std::unordered_map<std::string, bool> subquery_functions;
    auto writes_subquery = [&](const std::string& function) {
        if (!correlation_refused) return false;
        auto [at, added] = subquery_functions.try_emplace(function, false);
        if (added)
            if (const FunctionTemplatePtr found = get_function_template(function, LanguageEnum::DATAFUSION))
                at->second = found->source().find("SELECT") != std::string::npos;
        return at->second;
    };
    std::vector<char> in_subquery(count, 0);
    std::vector<dag::NodeId> breaks;
    auto make_column = [&](dag::NodeId id) {
        is_explicit[static_cast<size_t>(id)] = 1;
        breaks.push_back(id);
    };

    // How many times each formula is written, readers first. Counts stop
    // growing at 2: whatever is written twice is either made a column or is
    // a generated part that stays where it is.
    std::vector<int> written(count, 0);
    std::vector<int> reads(count, 0);
    std::vector<dag::NodeId> counted;
    ExprWalk walk;
    std::vector<dag::NodeId> seen_by(count, dag::kNoNode);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const dag::NodeId id = *it;
        const FeaturePtr& feature = features[static_cast<size_t>(id)];
        const std::vector<dag::NodeId>* deps = deps_of(id);
        if (!feature || !deps) continue;
        int times = 1;
        if (!is_explicit[static_cast<size_t>(id)]) {
            times = written[static_cast<size_t>(id)];
            if (times > 1 && !in_subquery[static_cast<size_t>(id)] && may_become_column(id)) {
                make_column(id);
                times = 1;
            }
        }
        const bool reads_in_subquery =
            (!is_explicit[static_cast<size_t>(id)] && in_subquery[static_cast<size_t>(id)]) ||
            writes_subquery(feature->function);
        count_reads(*feature, lf, names, reads, counted, walk);
        for (dag::NodeId d : *deps) {
            // A name listed twice is counted by its reads, once.
            if (seen_by[static_cast<size_t>(d)] == id) continue;
            seen_by[static_cast<size_t>(d)] = id;
            const int read = std::max(reads[static_cast<size_t>(d)], 1);
            written[static_cast<size_t>(d)] = std::min(2, written[static_cast<size_t>(d)] + read * times);
            if (reads_in_subquery) in_subquery[static_cast<size_t>(d)] = 1;
        }
        for (dag::NodeId c : counted) reads[static_cast<size_t>(c)] = 0;
        counted.clear();
    }

    // How deep each formula nests its inline parts, and how much it writes
    // of them, what it reads first.
    // DataFusion plans no deeply nested expression (kMaxInlineDepthDataFusion).
    const bool nesting_bounded = lf.language() == LanguageEnum::DATAFUSION;
    const std::vector<char> guarded =
        nesting_bounded ? guarded_nodes(graph, position, names, lf) : std::vector<char>();
    std::vector<int> depth(count, 0);
    std::vector<double> size(count, 0);
    std::fill(seen_by.begin(), seen_by.end(), dag::kNoNode);
    for (dag::NodeId id : order) {
        const FeaturePtr& feature = features[static_cast<size_t>(id)];
        if (!feature || is_explicit[static_cast<size_t>(id)]) continue;
        int inner = 0;
        double own_size = 1;
        if (const std::vector<dag::NodeId>* deps = deps_of(id)) {
            count_reads(*feature, lf, names, reads, counted, walk);
            for (dag::NodeId d : *deps) {
                inner = std::max(inner, depth[static_cast<size_t>(d)]);
                if (seen_by[static_cast<size_t>(d)] == id) continue;
                seen_by[static_cast<size_t>(d)] = id;
                own_size += std::max(reads[static_cast<size_t>(d)], 1) * size[static_cast<size_t>(d)];
            }
            for (dag::NodeId c : counted) reads[static_cast<size_t>(c)] = 0;
            counted.clear();
        }
        const int own = inner + 1;
        if (nesting_bounded && own > kMaxGuardedDepthDataFusion && guarded[static_cast<size_t>(id)]) {
            const std::string& name = names.name(id);
            throw UserException("JEXPR-NESTED-TOO-DEEPLY",
                                "On DataFusion a formula nests at most " + std::to_string(kMaxGuardedDepthDataFusion) +
                                    " expressions inside IF, CASE, COALESCE, AND, OR or a filtered aggregate" +
                                    (is_generated_name(name) ? std::string() : " (at " + py_repr(Value(name)) + ")") +
                                    ": name some of its parts as features of their own, or write one CASE WHEN "
                                    "with several conditions.",
                                feature_name_to_location(name, &lf));
        }
        const bool too_deep_for_datafusion =
            nesting_bounded && own >= kMaxInlineDepthDataFusion && !guarded[static_cast<size_t>(id)] &&
            !in_subquery[static_cast<size_t>(id)] && feature->feature_type && is_column_value(*feature->feature_type);
        if (too_deep_for_datafusion ||
            ((own >= kMaxInlineChainDepth || own_size >= kMaxInlineExpansions) && !is_generated_name(names.name(id)))) {
            make_column(id);
            continue;
        }
        depth[static_cast<size_t>(id)] = own;
        size[static_cast<size_t>(id)] = own_size;
    }
    return breaks;
}

// An aggregate folds rows, so its layer must come after the rows it folds,
// whether or not it reads a feature: COUNT(1) reads none, yet counts the rows
// the sources deliver, as the layers before it leave them. The rows are what
// every explicit node that reads no aggregate makes of them; an aggregate
// layer passes on nothing but its keys and its result, so whatever it does
// not read must be computed before it. An aggregate that reads a feature
// already follows its rows, except in a query written per element of an
// array, where the elements are mapped and filtered by features it does not
// read. The edges go into `layered` only: the features' own dependencies stay
// as their functions define them.
void make_aggregates_follow_their_rows(dag::DepMap& layered, const LocalFeatures& lf, const dag::NameTable& names) {
    const size_t n = layered.size();
    std::vector<char> aggregate(n, 0);
    bool any = false;
    AggregationVerdicts aggregation;
    for (size_t k = 0; k < n; ++k) {
        FeaturePtr f = lf.get(names.name(layered.keys[k]));
        if (!f) continue;
        aggregate[k] = aggregation(f->function);
        any = any || aggregate[k];
    }
    if (!any) return;
    bool array_mode = false;
    for (const Value& o : lf.options.items()) array_mode = array_mode || (o.is_text() && o.as_str() == "transform_a");

    // The nodes that read an aggregate, however indirectly: they come after
    // it and must never become its rows. A walk over the readers, each node
    // met once.
    const std::vector<int32_t> position = layered.key_positions(names.size());
    std::vector<std::vector<size_t>> readers(n);
    for (size_t k = 0; k < n; ++k)
        for (dag::NodeId d : layered.lists[k]) {
            const size_t at = static_cast<size_t>(d);
            if (at < position.size() && position[at] >= 0) readers[static_cast<size_t>(position[at])].push_back(k);
        }
    std::vector<char> downstream(aggregate);
    std::vector<size_t> work;
    for (size_t k = 0; k < n; ++k)
        if (aggregate[k]) work.push_back(k);
    while (!work.empty()) {
        const size_t k = work.back();
        work.pop_back();
        for (size_t r : readers[k])
            if (!downstream[r]) {
                downstream[r] = 1;
                work.push_back(r);
            }
    }
    // The rows: the candidates no other candidate reads, however
    // indirectly. Reading the others too would only carry them through
    // layers (and an aggregate layer carries nothing but its keys).
    std::vector<char> candidate(n, 0), under(n, 0);
    for (size_t r = 0; r < n; ++r) candidate[r] = !downstream[r];
    for (size_t r = 0; r < n; ++r)
        if (candidate[r])
            for (dag::NodeId d : layered.lists[r]) work.push_back(static_cast<size_t>(d));
    while (!work.empty()) {
        const size_t id = work.back();
        work.pop_back();
        if (id >= position.size() || position[id] < 0 || under[static_cast<size_t>(position[id])]) continue;
        const size_t k = static_cast<size_t>(position[id]);
        under[k] = 1;
        for (dag::NodeId d : layered.lists[k]) work.push_back(static_cast<size_t>(d));
    }
    for (size_t k = 0; k < n; ++k) {
        if (!aggregate[k] || (!array_mode && !layered.lists[k].empty())) continue;
        auto& list = layered.lists[k];
        for (size_t r = 0; r < n; ++r)
            if (candidate[r] && !under[r] && std::find(list.begin(), list.end(), layered.keys[r]) == list.end())
                list.push_back(layered.keys[r]);
    }
}

// Every aggregate of the container is isolated, so one that no final node
// reads (a WITH definition the query does not select) would still get a
// layer of its own, and that layer, which passes on nothing but its keys and
// its result, would cut the selected features off from their rows. Such an
// aggregate is left out, with the columns only it asked for. An aggregate
// that a reached AGGREGATE feature lists is computed by that feature's CTE,
// so it counts as read. An UNNEST or an EXTEND is isolated too: an unread
// UNNEST turns the rows into its elements, and an unread EXTEND would be
// computed for nothing (and refused where it cannot be). A query written
// per element of an array folds every aggregate of its container, read or
// not: it keeps them all.
void left_out_unread_isolated(const LocalFeatures& lf, const Names& final_nodes, const Names& upstream,
                                Names& intermediary, Names& isolated) {
    std::vector<std::string> options;
    for (const Value& o : lf.options.items())
        if (o.is_text()) options.push_back(o.as_str());
    if (std::find(options.begin(), options.end(), "transform_a") != options.end()) return;
    AggregationVerdicts aggregation;
    auto isolating = [&aggregation](const std::string& function) {
        return aggregation(function) || function == "UNNEST" || function == "EXTEND";
    };
    if (!rewrites::any_feature_calls_where(lf, isolating)) return;
    std::unordered_set<std::string> reached(final_nodes.begin(), final_nodes.end());
    reached.insert(upstream.begin(), upstream.end());
    for (const auto& item : lf.features()->items()) {
        const FeaturePtr feature = feature_of_value(item.second);
        if (!feature || feature->function != "AGGREGATE" || !reached.count(item.first.as_str())) continue;
        if (const Value* members = feature->params->get(Value("features")))
            for (const Value& member : require_expr(*members, "features")->get_inner_exprs(&lf).items())
                reached.insert(require_expr(member, "an aggregated feature")->get_value_feature_name());
    }
    std::unordered_set<std::string> unread;
    for (const auto& item : lf.features()->items()) {
        const FeaturePtr feature = feature_of_value(item.second);
        if (feature && isolating(feature->function) && !reached.count(item.first.as_str()))
            unread.insert(item.first.as_str());
    }
    if (unread.empty()) return;
    // What the unread features alone add to the two lists.
    const auto [all_intermediary, all_isolated] = compute_intermediary_and_isolated_features(lf, options);
    const auto [kept_intermediary, kept_isolated] = compute_intermediary_and_isolated_features(lf, options, &unread);
    auto drop = [](Names& names, const Names& all, const Names& kept) {
        std::unordered_set<std::string> only_theirs(all.begin(), all.end());
        for (const auto& n : kept) only_theirs.erase(n);
        std::erase_if(names, [&](const std::string& n) { return only_theirs.count(n) > 0; });
    };
    drop(intermediary, all_intermediary, kept_intermediary);
    drop(isolated, all_isolated, kept_isolated);
}

}  // namespace

// ------------------------------------------------------------------ record

const std::vector<std::string>& ComputeFeaturesPerLayerOutput::field_names() {
    static const std::vector<std::string> names = {"feature_names",
                                                   "explicit_nodes",
                                                   "dependencies_recursive_explicit_nodes",
                                                   "dependencies_direct_explicit_nodes",
                                                   "dependencies_direct_all_nodes",
                                                   "layer_for_feature_min",
                                                   "features_per_layer_min",
                                                   "features_per_layer_max",
                                                   "features_per_layer_with_report"};
    return names;
}

namespace {

using Record = ComputeFeaturesPerLayerOutput;
using Field = Record::Field;

size_t index_of(Field field) { return static_cast<size_t>(field); }

Field field_named(std::string_view name) {
    const auto& names = Record::field_names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<Field>(i);
    throw TypeError("ComputeFeaturesPerLayerOutput has no field " + py_repr_string(name));
}

std::string label_of(Field field) { return "ComputeFeaturesPerLayerOutput." + Record::field_names()[index_of(field)]; }

// Reads a host value into the field of `layout`, interning its names there.
void read_field(Record::Layout& layout, Field field, const Value& value) {
    const std::string label = label_of(field);
    dag::NameTable& names = layout.names;
    switch (field) {
        case Field::FEATURE_NAMES: layout.feature_names = dag::names_from_value(value, names, label); return;
        case Field::EXPLICIT_NODES: layout.explicit_nodes = dag::names_from_value(value, names, label); return;
        case Field::DEPENDENCIES_RECURSIVE_EXPLICIT_NODES:
            layout.dependencies_recursive_explicit_nodes = dag::dep_map_from_value(value, names, label);
            return;
        case Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES:
            layout.dependencies_direct_explicit_nodes = dag::dep_map_from_value(value, names, label);
            return;
        case Field::DEPENDENCIES_DIRECT_ALL_NODES:
            layout.dependencies_direct_all_nodes = dag::dep_map_from_value(value, names, label);
            return;
        case Field::LAYER_FOR_FEATURE_MIN:
            layout.layer_for_feature_min = dag::layer_map_from_value(value, names, label);
            return;
        case Field::FEATURES_PER_LAYER_MIN:
            layout.features_per_layer_min = dag::layer_lists_from_value(value, names, label);
            return;
        case Field::FEATURES_PER_LAYER_MAX:
            layout.features_per_layer_max = dag::layer_lists_from_value(value, names, label);
            return;
        case Field::FEATURES_PER_LAYER_WITH_REPORT:
            layout.features_per_layer_with_report = dag::layer_lists_from_value(value, names, label);
            return;
    }
}

// The field as plain data. No field names a key twice (what the layering
// writes, and what is read from a host's dict).
Value field_of(const Record::Layout& layout, Field field) {
    const dag::NameTable& names = layout.names;
    constexpr bool distinct = true;
    switch (field) {
        case Field::FEATURE_NAMES: return dag::names_to_value(layout.feature_names, names);
        case Field::EXPLICIT_NODES: return dag::names_to_value(layout.explicit_nodes, names);
        case Field::DEPENDENCIES_RECURSIVE_EXPLICIT_NODES:
            return dag::dep_map_to_value(layout.dependencies_recursive_explicit_nodes, names, distinct);
        case Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES:
            return dag::dep_map_to_value(layout.dependencies_direct_explicit_nodes, names, distinct);
        case Field::DEPENDENCIES_DIRECT_ALL_NODES:
            return dag::dep_map_to_value(layout.dependencies_direct_all_nodes, names, distinct);
        case Field::LAYER_FOR_FEATURE_MIN:
            return dag::layer_map_to_value(layout.layer_for_feature_min, names, distinct);
        case Field::FEATURES_PER_LAYER_MIN:
            return dag::layer_lists_to_value(layout.features_per_layer_min, names, distinct);
        case Field::FEATURES_PER_LAYER_MAX:
            return dag::layer_lists_to_value(layout.features_per_layer_max, names, distinct);
        case Field::FEATURES_PER_LAYER_WITH_REPORT:
            return dag::layer_lists_to_value(layout.features_per_layer_with_report, names, distinct);
    }
    return Value();
}

}  // namespace

ComputeFeaturesPerLayerOutput::Layout& ComputeFeaturesPerLayerOutput::own_layout() const {
    if (layout_.use_count() != 1) layout_ = std::make_shared<Layout>(*layout_);
    return *layout_;
}

const ComputeFeaturesPerLayerOutput::Layout& ComputeFeaturesPerLayerOutput::layout() const {
    // What the host holds may have changed since it was handed out.
    for (size_t i = 0; i < kFieldCount; ++i)
        if (!views_[i].is_none()) read_field(own_layout(), static_cast<Field>(i), views_[i]);
    return *layout_;
}

std::shared_ptr<const ComputeFeaturesPerLayerOutput::Layout> ComputeFeaturesPerLayerOutput::kept_layout() const {
    layout();
    return layout_;
}

Value ComputeFeaturesPerLayerOutput::field_value(const Layout& layout, Field field) { return field_of(layout, field); }

Value ComputeFeaturesPerLayerOutput::field_value(Field field) const {
    const Value& view = views_[index_of(field)];
    if (!view.is_none()) {
        // A plain copy, checked as a read from the host's value is.
        Layout checked;
        read_field(checked, field, view);
        return field_of(checked, field);
    }
    return field_of(*layout_, field);
}

const Value& ComputeFeaturesPerLayerOutput::host_view(Field field) const {
    Value& view = views_[index_of(field)];
    if (view.is_none()) view = field_of(*layout_, field);
    return view;
}

void ComputeFeaturesPerLayerOutput::set_from_host(Field field, const Value& value) {
    read_field(own_layout(), field, value);
    // The host's own object, as a field set from the host always was.
    views_[index_of(field)] = value;
}

std::shared_ptr<ComputeFeaturesPerLayerOutput> ComputeFeaturesPerLayerOutput::from_fields(const Dict& fields) {
    auto r = std::make_shared<Record>();
    for (const auto& [k, v] : fields.items()) {
        if (!k.is_text()) throw TypeError("ComputeFeaturesPerLayerOutput field names must be str");
        r->set_from_host(field_named(k.as_str()), v);
    }
    for (const auto& name : field_names())
        if (!fields.contains(Value(name)))
            throw TypeError("ComputeFeaturesPerLayerOutput() missing required field: " + py_repr_string(name));
    return r;
}

Value ComputeFeaturesPerLayerOutput::model_dump() const {
    Value out = Value::dict();
    for (size_t i = 0; i < kFieldCount; ++i)
        out.as_dict().set(Value(field_names()[i]), host_view(static_cast<Field>(i)));
    return out;
}

std::string ComputeFeaturesPerLayerOutput::repr() const {
    std::string out = "ComputeFeaturesPerLayerOutput(";
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (i) out += ", ";
        const Value& view = views_[i];
        out += field_names()[i] + "=" + py_repr(view.is_none() ? field_of(*layout_, static_cast<Field>(i)) : view);
    }
    return out + ")";
}

const MemberTable& ComputeFeaturesPerLayerOutput::member_table() {
    static const MemberTable table([] {
        MemberTableBuilder<Record> b("ComputeFeaturesPerLayerOutput");
        for (size_t i = 0; i < kFieldCount; ++i) {
            const Field field = static_cast<Field>(i);
            b.attribute(
                 field_names()[i], [field](const Record& r) { return r.host_view(field); },
                 [field](Record& r, const Value& v) { r.set_from_host(field, v); })
                .shares_state();
        }
        b.method("model_dump", &Record::model_dump);
        return b;
    }());
    return table;
}

// ------------------------------------------------------------------ layering

namespace {

// What the audit of a layering reads: the record's layout as laid out (kept
// as it was: a field changed later copies the record's own first), and the
// final and isolated nodes, bounds and plan, which no field holds. None of
// it changes once taken, so the audit is never pending.
struct AuditSources {
    std::shared_ptr<const ComputeFeaturesPerLayerOutput::Layout> layout;
    std::vector<dag::NodeId> final_ids;
    std::vector<dag::NodeId> isolated_ids;
    // Without its minimum layers: the layout holds them.
    dag::LayerBounds bounds;
    dag::LayerPlan plan;

    std::string write() {
        const ComputeFeaturesPerLayerOutput::Layout& laid = *layout;
        bounds.min_layers = laid.layer_for_feature_min;
        return dag::audit_layers(laid.dependencies_direct_explicit_nodes, final_ids, isolated_ids, bounds, plan, true,
                                 {}, laid.names);
    }
};

}  // namespace


ComputeFeaturesPerLayerOutputPtr compute_features_per_layer(const std::vector<std::string>& final_nodes,
                                                            LocalFeatures& lf,
                                                            const std::vector<std::string>& intermediary_nodes,
                                                            const std::vector<std::string>& isolated_features,
                                                            Dict* additional_dependencies,
                                                            std::optional<bool> follow_feature_literals) {
    Dict fresh;
    Dict* additional = additional_dependencies && !additional_dependencies->empty() ? additional_dependencies : &fresh;
    require_follow_feature_literals(follow_feature_literals);
    if (final_nodes.empty()) throw ApplicationException("NO-FEATURES-TO-DISPLAY", "No features to display.");
    // The walks below (upstream, typing order, restrictions, recursive and
    // direct maps) each ask for the direct dependencies of the same features;
    // nothing here rewrites an expression in place.
    DirectDependencyMemo memo(lf);
    if (additional == &fresh) {
        ValueList nodes;
        for (const auto* names : {&final_nodes, &intermediary_nodes, &isolated_features})
            for (const auto& n : *names) nodes.emplace_back(n);
        keep_parameter_reads(memo, nodes, lf);
    }

    lf.load_features(final_nodes);
    lf.load_unnamed_features();
    lf.load_functions_in_local_function_registry();

    ValueList start;
    for (const auto& n : final_nodes) start.emplace_back(n);
    const Names upstream = get_upstream_dependencies(start, lf, additional, follow_feature_literals);

    // The sources, as the upstream list holds them.
    std::vector<const std::string*> sources;
    for (const auto& n : upstream)
        if (one_of(kSourceFunctions, get_feature_function(n, lf))) sources.push_back(&n);
    // The container also holds features that only the nested query of an
    // extension reads (its added features and what they read, bound there
    // and nowhere else): they are no columns of this query unless its final
    // nodes reach them too.
    std::unordered_set<std::string> nested_only;
    {
        ValueList added;
        // A stored extension's added features are no dependencies of it: the
        // ones not held yet come from the registry, with their unnamed parts.
        std::vector<std::string> not_held;
        if (rewrites::any_feature_calls(lf, {"EXTEND"})) {
            for (const auto& [name, feature] : lf.all_items()) {
                if (feature->function != "EXTEND") continue;
                for (const Value& item : get_feature_param(name, "features", lf)->get_inner_exprs(&lf).items())
                    if (ExprPtr e = require_expr(item, "an added feature"); e->is_identifier()) {
                        added.emplace_back(e->get_value_identifier());
                        if (!lf.contains(added.back().as_str())) not_held.push_back(added.back().as_str());
                    }
            }
        }
        if (!not_held.empty()) {
            lf.load_features(not_held);
            lf.load_unnamed_features();
        }
        if (!added.empty()) {
            const std::unordered_set<std::string> reached(upstream.begin(), upstream.end());
            for (const Value& v : added)
                if (!reached.count(v.as_str())) nested_only.insert(v.as_str());
            for (const auto& n : get_upstream_dependencies(added, lf, additional, follow_feature_literals))
                if (!reached.count(n)) nested_only.insert(n);
        }
    }
    auto within = [&nested_only](const std::vector<std::string>& names) {
        Names out;
        for (const auto& n : names)
            if (!nested_only.count(n)) out.push_back(n);
        return out;
    };
    Names intermediary = within(intermediary_nodes), isolated = within(isolated_features);
    left_out_unread_isolated(lf, final_nodes, upstream, intermediary, isolated);

    // From here on, names are ids, numbered in the order they are first met:
    // the explicit nodes are the first ids, all nodes the first ids after
    // them, and the typed ones the first after those. Each name is copied
    // once, into the table the record keeps.
    ComputeFeaturesPerLayerOutput::Layout laid;
    dag::NameTable& names = laid.names;
    names.reserve(final_nodes.size() + sources.size() + intermediary.size() + isolated.size() + upstream.size());
    for (const auto& n : final_nodes) names.intern(n);
    for (const std::string* n : sources) names.intern(*n);
    for (const auto& n : intermediary) names.intern(n);
    for (const auto& n : isolated) names.intern(n);
    const Names bindings = connected_bindings(lf, names);
    for (const auto& n : bindings) names.intern(n);
    const size_t explicit_count = names.size();
    for (const auto& n : upstream) names.intern(n);
    const size_t all_count = names.size();
    // A binding is typed against the values it binds (its array of rows), so
    // what it reads is typed with it, even when nothing selected reads the
    // binding's other columns: an extension's nested query binds one input
    // of a multi-column binding and meets the rest untyped otherwise.
    if (!bindings.empty()) {
        ValueList bound;
        for (const auto& n : bindings) bound.emplace_back(n);
        for (const auto& n : get_upstream_dependencies(bound, lf, additional, follow_feature_literals)) names.intern(n);
    }
    Names typed;
    typed.reserve(names.size());
    for (size_t id = 0; id < names.size(); ++id) typed.push_back(names.name(static_cast<dag::NodeId>(id)));

    lf.load_features(typed);
    lf.load_unnamed_features();
    lf.load_functions_in_local_function_registry();
    lf.infer_attributes(typed, follow_feature_literals);

    // The direct dependencies of every name reached from the explicit nodes,
    // breadth first, the explicit nodes first. Feature literals never make
    // an edge of the layering.
    std::vector<dag::NodeId> explicit_ids(explicit_count);
    std::iota(explicit_ids.begin(), explicit_ids.end(), 0);
    dag::DepMap& direct_all = laid.dependencies_direct_all_nodes;
    direct_all.keys.reserve(names.size());
    direct_all.lists.reserve(names.size());
    {
        const bool extra = additional != &fresh;
        std::vector<char> visited;
        std::vector<dag::NodeId> work(explicit_ids);
        Names scratch;
        for (size_t i = 0; i < work.size(); ++i) {
            const dag::NodeId id = work[i];
            if (static_cast<size_t>(id) >= visited.size()) visited.resize(names.size(), 0);
            if (visited[static_cast<size_t>(id)]) continue;
            visited[static_cast<size_t>(id)] = 1;
            // Read before any name is interned below (which may move the
            // table's names); the list is the memo's or `scratch`.
            const Names& deps = extra ? (scratch = compute_direct_dependencies(names.name(id), lf, additional, false))
                                      : direct_dependencies_of(names.name(id), lf, false, scratch);
            std::vector<dag::NodeId> ids;
            ids.reserve(deps.size());
            for (const auto& d : deps) ids.push_back(names.intern(d));
            work.insert(work.end(), ids.begin(), ids.end());
            direct_all.add(id, std::move(ids));
        }
    }
    const std::vector<dag::NodeId> breaks = column_breaks(direct_all, explicit_ids, names, lf);
    explicit_ids.insert(explicit_ids.end(), breaks.begin(), breaks.end());
    std::vector<dag::NodeId> final_ids, isolated_ids;
    for (const auto& n : final_nodes) final_ids.push_back(names.intern(n));
    for (const auto& n : isolated) isolated_ids.push_back(names.intern(n));

    dag::DepMap layered = dag::filter_dag_preserve_dependencies(direct_all, explicit_ids, names);
    make_aggregates_follow_their_rows(layered, lf, names);
    dag::LayerBounds bounds = dag::compute_layer_bounds(layered, final_ids, isolated_ids, names);
    const dag::LayerPlan plan = dag::create_layer_plan(bounds.min_layers, bounds.max_layers_final, names);
    auto [valid, errors] = dag::validate_layer_plan(plan, layered, final_ids, &bounds.artificial_deps, names);
    if (!valid) {
        std::string message = "Layering error: ";
        for (size_t i = 0; i < errors.size(); ++i) message += (i ? "\n" : "") + errors[i];
        throw ApplicationException("LAYERING_ERROR", message);
    }
    // Deferred, the audit is written from the record's layout as laid out
    // and from the bounds and plan the record does not hold.
    const bool deferred = output_deferral_allowed();
    Value audit;
    if (!deferred) {
        audit = Value(dag::audit_layers(layered, final_ids, isolated_ids, bounds, plan, valid, {}, names));
        add_output_data("ast_layering_audit", audit);
    }

    laid.feature_names.resize(all_count);
    std::iota(laid.feature_names.begin(), laid.feature_names.end(), 0);
    laid.dependencies_recursive_explicit_nodes =
        recursive_explicit_dependencies(direct_all, explicit_ids, names.size());
    laid.features_per_layer_min = dag::node_positions_to_layers(bounds.min_layers, names);
    laid.features_per_layer_max = dag::node_positions_to_layers(bounds.max_layers_final, names);
    laid.features_per_layer_with_report.reserve(plan.size());
    for (const dag::PlanLayer& layer : plan) {
        std::vector<dag::NodeId> ids = layer.computed;
        ids.insert(ids.end(), layer.reported.begin(), layer.reported.end());
        laid.features_per_layer_with_report.emplace_back(layer.number, std::move(ids));
    }
    laid.explicit_nodes = std::move(explicit_ids);
    laid.dependencies_direct_explicit_nodes = std::move(layered);
    laid.layer_for_feature_min = std::move(bounds.min_layers);
    auto out = std::make_shared<ComputeFeaturesPerLayerOutput>(std::move(laid));
    if (deferred) {
        auto sources = std::make_shared<AuditSources>(
            AuditSources{out->kept_layout(), std::move(final_ids), std::move(isolated_ids), std::move(bounds), std::move(plan)});
        audit = Value(std::make_shared<DeferredText>([sources] { return sources->write(); }));
        add_output_data("ast_layering_audit", audit);
    }
    out->audit = audit;
    return out;
}

ComputeFeaturesPerLayerOutputPtr compute_container_layers(LocalFeatures& local_features, Dict* additional_dependencies,
                                                          std::optional<bool> follow_feature_literals) {
    return compute_features_per_layer(names_of(local_features.final_nodes, "final_nodes"), local_features,
                                      names_of(local_features.intermediary_nodes, "intermediary_nodes"),
                                      names_of(local_features.isolated_features, "isolated_features"),
                                      additional_dependencies, follow_feature_literals);
}

Value node_positions_to_layers(const Value& node_positions) {
    dag::NameTable names;
    const dag::LayerMap map = dag::layer_map_from_value(node_positions, names, "node_positions");
    return dag::layer_lists_to_value(dag::node_positions_to_layers(map, names), names, true);
}

Value plan_to_layers_with_report(const Value& plan) {
    if (!plan.is_dict()) refuse_value(ArgSite{"plan"}, "a dict", described(plan));
    Value out = Value::dict();
    for (const auto& [layer, record] : plan.as_dict().items()) {
        if (!record.is_dict()) refuse_value(ArgSite{"plan layers"}, "a dict", described(record));
        Value names = Value::list();
        for (const char* part : {"computed", "reported"})
            if (const Value* list = record.as_dict().get(Value(part))) {
                if (!list->is_sequence()) refuse_value(ArgSite{part}, "a list", described(*list));
                for (const Value& n : list->items()) names.items().push_back(n);
            }
        out.as_dict().set(layer, names);
    }
    return out;
}

}  // namespace velmora
