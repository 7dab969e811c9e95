// Aggregates that share a group-by computed together, and the aggregates of
// a query written per element of an array (the "transform_a" option).
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "registry/feature_lookup.hpp"
#include "translator/dependencies.hpp"
#include "translator/feature_builder/unnamed_names.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/rewrites/table_rewrites.hpp"

namespace velmora {

using rewrites::feature_record;
using rewrites::inner_exprs;
using rewrites::make_feature;

std::string group_by_to_group_by_ref(const ExprPtr& group_by, const LocalFeatures& local_features) {
    std::vector<std::string> names;
    for (const auto& item : inner_exprs(group_by, local_features)) names.push_back(py_str(item->get_value()));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
    return alphanum_hash_of_text(joined);
}

namespace {

ExprPtr group_by_of(const Feature& feature) {
    ExprPtr group_by = feature.param("group_by");
    if (!group_by)
        throw ApplicationException("PARAM-NOT-FOUND", "get_feature_param: param_name=group_by of feature_name=" +
                                                          feature.name + " has no group_by parameter.");
    return group_by;
}

// The level an aggregate's inputs live at: the group-bys of the nearest
// aggregates it reads through other features, none for the rows themselves.
// Aggregates of one group-by are computed in one pass over one set of rows,
// so only those whose inputs live at the same level may share it. The walk
// keeps its own stack (the chains are the input's to make long) and the
// levels of the features it has finished, which the aggregates share.
class InputLevels {
public:
    explicit InputLevels(const LocalFeatures& local_features) : lf_(local_features) {}

    std::string of(const std::string& aggregate) {
        std::set<std::string> levels;
        for (const auto& dependency : compute_direct_dependencies(aggregate, lf_, nullptr, false))
            for (const auto& level : reached(dependency)) levels.insert(level);
        std::string key;
        for (const auto& level : levels) key += level + ";";
        return key;
    }

private:
    // The levels one feature reads at: its group-by's for an aggregate.
    const std::set<std::string>& reached(const std::string& start) {
        struct Frame {
            std::string name;
            std::vector<std::string> dependencies;
            size_t next = 0;
        };
        std::vector<Frame> stack;
        auto enter = [&](std::string name) {
            if (done_.count(name) || open_.count(name)) return;
            const FeaturePtr feature = lf_.contains(name) ? lf_.get(name) : nullptr;
            if (!feature) {
                done_[name];
            } else if (is_aggregation(feature->function)) {
                done_[name].insert(group_by_to_group_by_ref(group_by_of(*feature), lf_));
            } else {
                open_.insert(name);
                std::vector<std::string> dependencies = compute_direct_dependencies(name, lf_, nullptr, false);
                stack.push_back({std::move(name), std::move(dependencies)});
            }
        };
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.dependencies.size()) {
                std::string next = top.dependencies[top.next++];
                enter(std::move(next));
                continue;
            }
            // A dependency still open is a cycle, refused elsewhere: it adds nothing here.
            std::set<std::string> levels;
            for (const auto& dependency : top.dependencies)
                if (auto found = done_.find(dependency); found != done_.end())
                    levels.insert(found->second.begin(), found->second.end());
            open_.erase(top.name);
            done_[top.name] = std::move(levels);
            stack.pop_back();
        }
        return done_[start];
    }

    const LocalFeatures& lf_;
    std::map<std::string, std::set<std::string>> done_;
    std::set<std::string> open_;
};

// What an unnamed feature computes, as a number: two unnamed features get
// the same number when they apply the same function to the same parameters,
// an unnamed feature among them compared the same way. An expression written
// twice inline is two unnamed features, each named after its place in the
// text, and only this tells them apart from two different expressions. The
// chains of unnamed features are the input's to make long: the walk keeps its
// own stack. -1 for anything else, for an input, and for an expression whose
// arrays nest too deeply to compare.
class UnnamedIdentities {
public:
    explicit UnnamedIdentities(const LocalFeatures& local_features) : lf_(local_features) {}

    int64_t of(const std::string& start) { return unnamed(start) ? walk(start) : -1; }

    // The same for what a feature of any name computes.
    int64_t of_definition(const std::string& start) {
        return lf_.contains(start) && lf_.get(start) ? walk(start) : -1;
    }

private:
    int64_t walk(const std::string& start) {
        struct Frame {
            std::string name;
            std::vector<std::string> dependencies;
            size_t next = 0;
        };
        std::vector<Frame> stack;
        auto enter = [&](const std::string& name) {
            if (ids_.count(name) || open_.count(name)) return;
            open_.insert(name);
            std::vector<std::string> dependencies;
            const Feature& feature = *lf_.get(name);
            // What an input holds comes with its binding, not with its
            // definition: two inputs of one type are two values.
            if (is_input(feature.function) || !unnamed_dependencies(feature, dependencies)) {
                close(name, -1);
                return;
            }
            stack.push_back({name, std::move(dependencies)});
        };
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.dependencies.size()) {
                const std::string next = top.dependencies[top.next++];
                enter(next);
                continue;
            }
            const std::string name = top.name;
            stack.pop_back();
            std::string text;
            close(name, written(*lf_.get(name), text) ? intern(text) : -1);
        }
        return ids_.at(start);
    }

    static bool is_input(const std::string& function) {
        return function == "INPUT" || function == "INPUT_TRANSFORM_L";
    }

    bool unnamed(const std::string& name) const {
        return name.starts_with(kUnnamedFeaturePrefix) && lf_.contains(name) && lf_.get(name);
    }

    void close(const std::string& name, int64_t id) {
        open_.erase(name);
        ids_[name] = id;
    }

    int64_t intern(const std::string& text) {
        return texts_.try_emplace(text, static_cast<int64_t>(texts_.size())).first->second;
    }

    // The unnamed features the parameters name, arrays looked into.
    bool unnamed_dependencies(const Feature& feature, std::vector<std::string>& out) const {
        for (const auto& [key, value] : feature.params->items())
            if (!named_in(expr_of_value(value), out, 0)) return false;
        return true;
    }

    bool named_in(const ExprPtr& e, std::vector<std::string>& out, int depth) const {
        if (!e || depth > kMaxNestingDepth) return false;
        if (e->is_identifier()) {
            if (unnamed(e->get_value_identifier())) out.push_back(e->get_value_identifier());
        } else if (e->is_array()) {
            for (const Value& item : e->get_value().items())
                if (!named_in(expr_of_value(item), out, depth + 1)) return false;
        }
        return true;
    }

    // The function and each parameter, an unnamed feature by its number; false
    // when a part has none.
    bool written(const Feature& feature, std::string& text) const {
        text = feature.function + "(";
        for (const auto& [key, value] : feature.params->items()) {
            text += py_repr(key) + "=";
            if (!write(expr_of_value(value), text, 0)) return false;
            text += ";";
        }
        text += ")";
        return true;
    }

    bool write(const ExprPtr& e, std::string& text, int depth) const {
        if (!e || depth > kMaxNestingDepth) return false;
        if (e->is_identifier() && unnamed(e->get_value_identifier())) {
            // A feature still open reads itself: a cycle, refused elsewhere.
            const auto found = ids_.find(e->get_value_identifier());
            if (found == ids_.end() || found->second < 0) return false;
            text += "#" + std::to_string(found->second);
        } else if (e->is_array()) {
            text += "[";
            for (const Value& item : e->get_value().items()) {
                if (!write(expr_of_value(item), text, depth + 1)) return false;
                text += ",";
            }
            text += "]";
        } else {
            text += e->to_json();
        }
        return true;
    }

    const LocalFeatures& lf_;
    std::map<std::string, int64_t> ids_;
    std::set<std::string> open_;
    std::map<std::string, int64_t> texts_;
};

// Grouping keys that compute the same thing are made one key, so that the
// aggregates grouped by them share one grouping. A key written inline is an
// unnamed feature named after its place in the text: it is replaced by a
// named feature that computes the same, when there is one among the keys or
// the selected features (an aggregate or a selected feature may read that
// name, which then has to be the key itself), else by the first of its kind.
// A key the query names stays as written.
void same_inline_keys_as_one(LocalFeatures& local_features) {
    UnnamedIdentities identities(local_features);
    AliasEnds alias_ends(local_features);
    auto is_unnamed = [](const std::string& name) { return name.starts_with(kUnnamedFeaturePrefix); };
    std::set<std::string> selected;
    for (const Value& node : local_features.final_nodes.items())
        if (node.is_text()) selected.insert(node.as_str());

    // The key each kind of key becomes, and every named key, in the order
    // the aggregates give them.
    std::map<int64_t, std::string> key_of;
    std::map<int64_t, std::string> first_unnamed;
    std::map<std::string, Value> items_of;  // a key as a group-by writes it
    std::set<std::string> named_keys;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (!is_aggregation(feature->function)) continue;
        const ExprPtr group_by = feature->param("group_by");
        if (!group_by || !group_by->is_array()) continue;
        for (const Value& item : group_by->get_value().items()) {
            const ExprPtr key = expr_of_value(item);
            if (!key || !key->is_identifier()) continue;
            const std::string& key_name = key->get_value_identifier();
            items_of.try_emplace(key_name, item);
            if (!is_unnamed(key_name)) {
                named_keys.insert(key_name);
                const int64_t id = identities.of_definition(key_name);
                if (id >= 0) key_of.try_emplace(id, key_name);
                continue;
            }
            const int64_t id = identities.of(key_name);
            if (id >= 0) first_unnamed.try_emplace(id, key_name);
        }
    }
    if (key_of.empty() && first_unnamed.empty()) return;
    // A selected feature, or the feature its aliases lead to, that computes
    // what an inline key computes is that key's name when no key names it.
    std::vector<std::pair<std::string, int64_t>> selected_ids;  // feature, what it computes
    for (const Value& node : local_features.final_nodes.items()) {
        if (!node.is_text() || !local_features.contains(node.as_str())) continue;
        const std::string target = alias_ends.of(node.as_str());
        const FeaturePtr feature = local_features.get(target);
        if (!feature || is_aggregation(feature->function)) continue;
        const int64_t id = identities.of_definition(target);
        if (id < 0) continue;
        selected_ids.emplace_back(node.as_str(), id);
        if (!is_unnamed(target) && first_unnamed.count(id)) key_of.try_emplace(id, target);
    }
    for (const auto& [id, name] : first_unnamed) key_of.try_emplace(id, name);

    for (const auto& [name, feature] : local_features.all_items()) {
        if (!is_aggregation(feature->function)) continue;
        const ExprPtr group_by = feature->param("group_by");
        if (!group_by || !group_by->is_array()) continue;
        Value items = Value::list(group_by->get_value().items());
        bool changed = false;
        for (Value& item : items.items()) {
            const ExprPtr key = expr_of_value(item);
            if (!key || !key->is_identifier() || !is_unnamed(key->get_value_identifier())) continue;
            const int64_t id = identities.of(key->get_value_identifier());
            const auto at = id < 0 ? key_of.end() : key_of.find(id);
            if (at == key_of.end() || at->second == key->get_value_identifier()) continue;
            const auto written = items_of.find(at->second);
            item = written != items_of.end() ? written->second : Value(Expression::Identifier(at->second));
            changed = true;
        }
        if (!changed) continue;
        auto params = std::make_shared<Dict>(*feature->params);
        params->set(Value("group_by"), Value(std::make_shared<ArrayExpr>(items, group_by->type())));
        local_features.update_feature_property(name, "params", Value(params));
    }
    // The same expression written inline elsewhere (selected, alone or
    // inside a larger expression) or selected under a name of its own reads
    // the key instead of the rows: it then stands beside the aggregates
    // grouped by that key, as the key itself does, where computed from the
    // rows it would be refused with AGGREGATE-WITH-REPORT. A feature whose
    // aliases already lead to the key keeps them, and a named key keeps its
    // definition. Features of a nested query are named otherwise and keep
    // their own definitions.
    std::vector<std::pair<std::string, std::string>> aliases;  // feature, key it reads
    auto alias = [&](const std::string& name, int64_t id) {
        const auto at = id < 0 ? key_of.end() : key_of.find(id);
        if (at == key_of.end() || named_keys.count(name)) return;
        const std::string& key = at->second;
        // Aliases that end where the key's end already read it (and aliasing
        // one on the other's way would make a cycle).
        if (alias_ends.of(name) == alias_ends.of(key)) return;
        aliases.emplace_back(name, key);
    };
    for (const auto& [name, feature] : local_features.all_items())
        if (!is_aggregation(feature->function) && is_unnamed(name) && !selected.count(name))
            alias(name, identities.of_definition(name));
    for (const auto& [name, id] : selected_ids) alias(name, id);
    for (const auto& [name, key] : aliases) {
        auto params = std::make_shared<Dict>();
        params->set(Value("feature"), Value(Expression::Identifier(key)));
        local_features.update_feature_property(name, "function", Value("ALIAS"));
        local_features.update_feature_property(name, "params", Value(params));
        local_features.update_feature_property(name, "stylistic_form", Value());
    }
}

// An aggregate that reads an alias of its own grouping key, an alias the
// query also delivers (selected, or on the way from a selected feature to
// what it names), reads the key instead: the alias is then computed from the
// key beside the aggregates, where read from the rows it would have to be
// carried past the grouping and be refused with AGGREGATE-WITH-REPORT.
void aggregates_read_keys_not_their_aliases(LocalFeatures& local_features) {
    AliasEnds alias_ends(local_features);
    std::set<std::string> selected;  // each chain walked once
    for (const Value& node : local_features.final_nodes.items()) {
        if (!node.is_text()) continue;
        std::optional<std::string> at = node.as_str();
        while (at && selected.insert(*at).second) at = aliased_name(local_features, *at);
    }
    std::vector<std::pair<std::string, std::shared_ptr<Dict>>> updates;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (!is_aggregate_function(feature->function)) continue;
        const ExprPtr group_by = feature->param("group_by");
        if (!group_by || !group_by->is_array()) continue;
        std::set<std::string> keys;
        for (const Value& item : group_by->get_value().items())
            if (const ExprPtr key = expr_of_value(item); key && key->is_identifier())
                keys.insert(key->get_value_identifier());
        std::shared_ptr<Dict> params;
        for (const auto& [param, value] : feature->params->items()) {
            const ExprPtr read = param.is_text() && param.as_str() == "group_by" ? nullptr : expr_of_value(value);
            if (!read || !read->is_identifier() || !selected.count(read->get_value_identifier())) continue;
            const std::string& end = alias_ends.of(read->get_value_identifier());
            if (end == read->get_value_identifier() || !keys.count(end)) continue;
            if (!params) params = std::make_shared<Dict>(*feature->params);
            params->set(param, Value(Expression::Identifier(end)));
        }
        if (params) updates.emplace_back(name, params);
    }
    for (const auto& [name, params] : updates) local_features.update_feature_property(name, "params", Value(params));
}

}  // namespace

void full_table_rewrite(LocalFeatures& local_features) {
    AggregationVerdicts aggregation;
    if (!rewrites::any_feature_calls_where(local_features,
                                           [&aggregation](const std::string& f) { return aggregation(f); }))
        return;
    same_inline_keys_as_one(local_features);
    aggregates_read_keys_not_their_aliases(local_features);
    // Insertion-ordered: the groups in the order of their first aggregate.
    std::vector<std::string> refs;
    std::map<std::string, ExprPtr> group_bys;
    std::map<std::string, std::vector<std::string>> members;
    InputLevels levels(local_features);
    for (const auto& [name, feature] : local_features.all_items()) {
        const std::string function = get_feature_function(name, local_features);
        if (!is_aggregation(function)) continue;
        ExprPtr group_by = group_by_of(*feature);
        const std::string group_ref = group_by_to_group_by_ref(group_by, local_features);
        // The usual case, every input a row, keeps the group-by's own name.
        const std::string level = levels.of(name);
        const std::string ref = level.empty() ? group_ref : alphanum_hash_of_text(group_ref + "@" + level);
        if (!members.count(ref)) refs.push_back(ref);
        group_bys[ref] = group_by;
        members[ref].push_back(name);
    }
    for (const auto& ref : refs) {
        const auto& names = members[ref];
        if (names.size() < 2) continue;
        const std::string merged_name = "AGGREGATE_" + ref;
        std::vector<FeaturePtr> copies;
        for (const auto& name : names) {
            Dict update;
            update.set(Value("name"), Value(feature_to_feature_ref(name)));
            copies.push_back(local_features.get(name)->model_copy(update));
        }
        Value items = Value::list();
        for (const auto& copy : copies) items.items().push_back(Value(feature_record(copy)));
        local_features.set(merged_name,
                           make_feature(merged_name, "AGGREGATE",
                                        {{"group_by", group_bys[ref]},
                                         {"features", std::make_shared<ArrayExpr>(items, scalar_type("FEATURE"))}}));
        for (const auto& copy : copies) local_features.set(copy->name, copy);
        for (size_t i = 0; i < names.size(); ++i) {
            local_features.set(names[i], make_feature(names[i], "EXTRACT",
                                                      {{"base", Expression::Identifier(merged_name)},
                                                       {"fields", Expression::Empty()},
                                                       {"positions", Expression::LiteralBigint(int64_t(i) + 1)},
                                                       {"as_fields", Expression::Empty()},
                                                       {"mode", Expression::LiteralVarchar("FUNCTION")}}));
        }
    }
}

std::vector<std::string> sanitize_nodes(const std::vector<std::string>& feature_names) {
    std::vector<std::string> out;
    for (const auto& name : feature_names)
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    return out;
}

std::vector<std::string> agg_transform_rewrite(LocalFeatures& local_features, const QueryAttributes& query_attributes) {
    auto clause = [&](std::string_view name) {
        ExprPtr e = query_attributes.clause(name);
        return e ? e : Expression::Empty();
    };
    bool found = false;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (!is_aggregate_function(feature->function)) continue;
        found = true;
        auto params = std::make_shared<Dict>(*local_features.get(name)->params);
        params->set(Value("group_by"), Value(clause("group_by")));
        params->set(Value("where"), Value(clause("where")));
        local_features.update_feature_property(name, "params", Value(params));
    }
    // The placeholder stands for the distinct keys of a query that groups
    // without aggregating. A query that neither groups nor aggregates keeps
    // its elements: a placeholder there would fold them all under one
    // constant key and lose every selected field.
    const ExprPtr group_by = clause("group_by");
    const Value keys = group_by->is_not_empty() ? group_by->get_inner_values(&local_features) : Value::list();
    const bool groups = group_by->is_not_empty() && !(keys.is_sequence() && keys.items().empty());
    if (!found && groups) {
        local_features.set("FAKE_AGGREGATION_METRIC",
                           make_feature("FAKE_AGGREGATION_METRIC", "AGG_SUM",
                                        {{"expr", Expression::LiteralBigint(1)},
                                         {"group_by", group_by},
                                         {"where", Expression::Empty()}}));
    }
    std::vector<std::string> nodes;
    auto add_inner = [&](const ExprPtr& e) {
        Value values = e->get_inner_values(&local_features);
        if (!values.is_sequence()) return;
        for (const auto& v : values.items())
            if (!v.is_none()) nodes.push_back(py_str(v));
    };
    add_inner(clause("select"));
    for (const char* single : {"where", "having"}) {
        ExprPtr e = clause(single);
        if (e->is_not_empty()) nodes.push_back(e->get_value_feature_name());
    }
    if (clause("order_by")->is_not_empty()) add_inner(clause("order_by"));
    return sanitize_nodes(nodes);
}

}  // namespace velmora
