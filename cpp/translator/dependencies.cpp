#include "translator/dependencies.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "translator/dag/graph.hpp"
#include "translator/local_function_loading.hpp"
#include "translator/missing_argument.hpp"
#include "translator/sql/feature_patterns.hpp"

namespace velmora {

namespace {

using Names = std::vector<std::string>;

// The names name(0) .. name(count - 1) in order, each at its first place,
// less `left_out` when given. `take(i)` gives the kept name i for the
// result: a copy, or the name itself moved when the caller owns it.
template <class Name, class Take>
Names distinct_names(size_t count, Name&& name, Take&& take, const std::string_view* left_out) {
    Names out;
    out.reserve(count);
    auto kept = [left_out](const std::string& n) { return !left_out || n != *left_out; };
    // A feature reads a handful of names: a scan of those kept beats hashing
    // them into a set made for the call.
    constexpr size_t kScanned = 16;
    if (count <= kScanned) {
        for (size_t i = 0; i < count; ++i) {
            const std::string& n = name(i);
            if (kept(n) && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(take(i));
        }
        return out;
    }
    // The set holds views of the names given, so these are copied, not taken.
    std::unordered_set<std::string_view> seen;
    for (size_t i = 0; i < count; ++i) {
        const std::string& n = name(i);
        if (kept(n) && seen.insert(n).second) out.push_back(n);
    }
    return out;
}

// The names in order, each at its first place, less `left_out` when given.
Names deduplicated(Names names, const std::string_view* left_out = nullptr) {
    return distinct_names(
        names.size(), [&](size_t i) -> const std::string& { return names[i]; },
        [&](size_t i) { return std::move(names[i]); }, left_out);
}

// The map in use: the caller's when it holds entries, else `fresh`.
Dict& map_in_use(Dict* additional, Dict& fresh) { return additional && !additional->empty() ? *additional : fresh; }

// A feature's entry in the extra dependencies, as names.
Names extra_dependencies_of(const Dict& additional, std::string_view feature_name) {
    // Asked of every feature, mostly with no extra map at all.
    if (additional.empty()) return {};
    const Value* entry = additional.get_text(feature_name);
    if (!entry) return {};
    if (!entry->is_sequence())
        throw TypeError("additional_dependencies[" + py_repr_string(feature_name) + "] must be a list, not " +
                        entry->type_name());
    Names out;
    for (const Value& dep : entry->items()) {
        if (dep.is_none())
            throw ApplicationException("DEPENDENCY-EMPTY-OR-NONE", "Dependency dep=None is empty or None.");
        if (!dep.is_text())
            throw TypeError("additional_dependencies[" + py_repr_string(feature_name) + "] items must be str, not " +
                            dep.type_name());
        out.push_back(dep.as_str());
    }
    return out;
}

bool is_feature_literal(const Expr& e, const LocalFeatures& local_features) {
    return e.is_literal() && e.get_type(&local_features)->is_feature();
}

// The closing step of the per-kind rules: no empty name, then the extra
// dependencies, each name once.
Names finish(Names collected, std::string_view feature_name, const Dict& additional) {
    for (const auto& n : collected)
        if (n.empty()) throw ApplicationException("DEPENDENCY-EMPTY", "Dependency is empty");
    for (auto& n : extra_dependencies_of(additional, feature_name)) collected.push_back(std::move(n));
    return deduplicated(std::move(collected));
}

// Appends the names the expression reads to `out` (see walk_expr_dependencies).
void append_expr_dependencies(const Expr& expr, const LocalFeatures& local_features, bool follow_feature_literals,
                              bool* met_feature_literal, Names& out);

// The default rule on a feature already found.
Names generic_rule(const Feature& feature, std::string_view feature_name, const LocalFeatures& local_features,
                   const Dict& additional, bool follow, bool* met_feature_literal = nullptr) {
    Names read;
    for (const auto& [param_name, value] : feature.params->items())
        append_expr_dependencies(*require_expr(value, "a parameter"), local_features, follow, met_feature_literal,
                                 read);
    // The distinct names, each at its first place, less the feature's own.
    Names out = deduplicated(std::move(read), &feature_name);
    Names extra = extra_dependencies_of(additional, feature_name);
    // Without extra names the list is distinct already.
    if (extra.empty()) return out;
    for (auto& n : extra) out.push_back(std::move(n));
    return deduplicated(std::move(out));
}

// The functions with a rule of their own; any other is an aggregate function
// or falls to the generic rule.
enum class Rule {
    Input, Value, Relation, Transform, Base, MergeJoin, Variant, MacroOrPrepared, FromTable, Binding,
    BindValues, ExternalQuery, Redis, Aggregate, Other
};
// Found by one lookup: every feature of a request passes here, most of them
// with a function of the generic rule.
Rule rule_of(std::string_view kind) {
    static const std::unordered_map<std::string_view, Rule> rules = {
        {"INPUT", Rule::Input},
        {"INPUT_TRANSFORM_L", Rule::Input},
        {"VALUE", Rule::Value},
        {"BIND_VALUE", Rule::Value},
        {"IS_UPSTREAM_OF", Rule::Relation},
        {"IS_DOWNSTREAM_OF", Rule::Relation},
        {"DEPTH_RELATIVE_TO", Rule::Relation},
        {"TRANSFORM_L", Rule::Transform},
        {"TRANSFORM_C", Rule::Transform},
        {"TRANSFORM_U", Rule::Transform},
        {"TRANSFORM_A", Rule::Transform},
        {"EXTEND", Rule::Base},
        {"EXTRACT", Rule::Base},
        {"ARRAY_MERGE_JOIN_FN", Rule::MergeJoin},
        {"VARIANT", Rule::Variant},
        {"MACRO", Rule::MacroOrPrepared},
        {"PREPARED_STATEMENT", Rule::MacroOrPrepared},
        {"EXTRACT_FROM_TABLE", Rule::FromTable},
        {"BIND_SQL", Rule::Binding},
        {"BIND_SQL_OR", Rule::Binding},
        {"BIND_COLUMNS", Rule::Binding},
        {"EXTERNAL_WITH_BINDINGS", Rule::Binding},
        {"BIND_VALUES", Rule::BindValues},
        {"EXTERNAL_SQL_QUERY", Rule::ExternalQuery},
        {"EXTERNAL_VIEW_QUERY", Rule::ExternalQuery},
        {"EXTERNAL_REDIS", Rule::Redis},
        {"AGGREGATE", Rule::Aggregate},
    };
    const auto at = rules.find(kind);
    return at == rules.end() ? Rule::Other : at->second;
}

class KindRules {
public:
    // `held`, when given, is what the container holds under the name now.
    KindRules(std::string_view feature_name, const LocalFeatures& local_features, Dict& additional, bool follow,
              FeaturePtr held = nullptr)
        : name_(feature_name), lf_(local_features), additional_(additional), follow_(follow), held_(std::move(held)) {}

    Names run() {
        // Found once: the rules below read the same feature again. A feature
        // the container holds is what the lookup would give once the name
        // passes its check.
        FeaturePtr feature = get_feature(name_, std::move(held_), lf_);
        const std::string& kind = feature->function;
        Names c;
        const Rule rule = rule_of(kind);
        switch (rule) {
            case Rule::Input:
            case Rule::Binding:
                break;
            case Rule::Value: {
                ExprPtr value = param("value");
                if (value->is_identifier()) c.push_back(value->get_value_identifier());
                break;
            }
            case Rule::Relation:
                // The SQL templates of these functions read the two features.
                c = {"NAME", "DEPENDENCIES"};
                break;
            case Rule::Transform: {
                c.push_back(name_of("from"));
                const Feature& f = *feature;
                if (ExprPtr by = param_held(f, "by")) {
                    if (by->is_not_empty() && by->is_identifier()) c.push_back(by->get_value_identifier());
                    else if (by->is_not_empty() && is_feature_literal(*by, lf_))
                        c.push_back(by->get_value_feature_name());
                }
                feature_keys(f, c);
                break;
            }
            case Rule::Base:
                c.push_back(name_of("base"));
                break;
            case Rule::MergeJoin:
                identifiers_of("expressions", c);
                feature_keys(*feature, c);
                break;
            case Rule::Variant:
            case Rule::MacroOrPrepared:
                // Both read their base and, when followed, what they put in
                // its place: a variant's replacement, a macro's inputs.
                follow_matters_ = true;
                if (follow_) {
                    c.push_back(name_of("base"));
                    identifiers_of(rule == Rule::Variant ? "replacement" : "inputs", c);
                }
                break;
            case Rule::FromTable:
                c.push_back(name_of("table"));
                break;
            case Rule::BindValues:
                c.push_back(name_of("array"));
                break;
            case Rule::ExternalQuery:
                sql_references("query", c);
                sql_references("on_condition", c);
                // A condition written as an expression is a feature the
                // condition's SQL is written from.
                if (ExprPtr condition = param("on_condition"); condition->is_identifier())
                    c.push_back(condition->get_value_identifier());
                break;
            case Rule::Redis:
                c.push_back(name_of("key"));
                break;
            case Rule::Aggregate:
                c = members();
                break;
            case Rule::Other: {
                const FunctionRegistry::Resolved found = function_registry()->resolve(kind);
                if (found.in_force && found.in_force->is_aggregate()) {
                    aggregate_function(*feature, c);
                    break;
                }
                // A function the library does not know is a feature of that name
                // (a user-defined function): the feature depends on it.
                if (!found.built_in) additional_.set(Value(std::string(name_)), Value::list({Value(kind)}));
                return generic_rule(*feature, name_, lf_, additional_, follow_, &follow_matters_);
            }
        }
        return finish(std::move(c), name_, additional_);
    }

private:
    ExprPtr param(const char* p) const { return get_feature_param(name_, p, lf_); }
    // A literal written where a feature is read (TRANSFORM(3 USING ...)) is
    // the user's slip, shown where it was written.
    std::string name_of(const char* p) const {
        ExprPtr e = param(p);
        if (e->is_empty()) require_argument(name_, p, lf_);
        if (e->is_literal()) {
            const Value value = e->get_value();
            const std::string shown = value.is_text() ? "'" + value.as_str() + "'" : py_str(value);
            throw UserException("EXPR-IS-NOT-AN-IDENTIFIER",
                                "A feature is expected here, not the literal " + shown + ".",
                                param_name_to_location(name_, p, &lf_));
        }
        return e->get_value_identifier();
    }

    static ExprPtr param_held(const Feature& f, const char* p) {
        const Value* v = f.params->get(Value(p));
        return v ? require_expr(*v, std::string("the parameter '") + p + "'") : nullptr;
    }

    Value inner(const Expr& e) const { return e.get_inner_exprs(&lf_); }

    // An array, or an identifier of the array feature a call's ARRAY[...]
    // argument became.
    void identifiers_of(const char* p, Names& c) const {
        const Value items = get_inner_exprs_universal(Value(param(p)), &lf_);
        for (const Value& v : items.items()) {
            ExprPtr e = require_expr(v, "an array element");
            if (e->is_identifier()) c.push_back(e->get_value_identifier());
        }
    }

    // Identifiers and feature literals alike, whatever the flag says.
    void feature_keys(const Feature& f, Names& c) const {
        ExprPtr keys = param_held(f, "feature_keys");
        if (!keys || !keys->is_not_empty()) return;
        const Value items = inner(*keys);
        for (const Value& v : items.items()) {
            ExprPtr e = require_expr(v, "a feature key");
            if (e->is_identifier()) c.push_back(e->get_value_identifier());
            else if (is_feature_literal(*e, lf_)) c.push_back(e->get_value_feature_name());
        }
    }

    void sql_references(const char* p, Names& c) const {
        ExprPtr text = param(p);
        if (!text->is_literal()) return;
        for (auto& pattern : extract_feature_patterns_in_sql(text->get_value_str())) c.push_back(std::move(pattern.name));
    }

    // The member features an AGGREGATE carries inline, each under the
    // default rule; a member another member reads stays in the result.
    Names members() const {
        std::vector<std::pair<std::string, FeaturePtr>> held;
        std::unordered_map<std::string, size_t> place;
        const Value items = inner(*param("features"));
        for (const Value& v : items.items()) {
            FeaturePtr member = require_expr(v, "an aggregated feature")->get_value_feature(&lf_);
            auto [it, added] = place.emplace(member->name, held.size());
            if (added) held.emplace_back(member->name, member);
            else held[it->second].second = member;
        }
        Names joined;
        for (const auto& [member_name, member] : held) {
            check_feature_name(member_name);
            for (auto& n : generic_rule(*member, member_name, lf_, additional_, follow_, &follow_matters_))
                joined.push_back(std::move(n));
        }
        return joined;
    }

    void aggregate_function(const Feature& f, Names& c) const {
        std::string base_fn = f.function;
        for (size_t at; (at = base_fn.find("AGG_")) != std::string::npos;) base_fn.erase(at, 4);
        std::vector<const char*> values = {"expr"};
        if (base_fn == "CORR" || base_fn == "COVAR_POP" || base_fn == "COVAR_SAMP" || base_fn == "REGR_SLOPE" ||
            base_fn == "REGR_INTERCEPT" || base_fn == "REGR_R2")
            values = {"expr_y", "expr_x"};
        else if (base_fn == "APPROX_PERCENTILE")
            values = {"expr", "percentile"};
        for (const char* p : values) {
            ExprPtr e = param(p);
            if (e->is_identifier()) c.push_back(e->get_value_identifier());
        }
        further_arguments(f, values, c);
        ExprPtr group_by = param("group_by");
        ExprPtr where = param("where");
        if (where->is_not_empty()) {
            if (where->is_literal())
                throw UserException("AGGREGATE-WHERE-NOT-BOOLEAN", "When computing " + std::string(name_) +
                                                                       ", the WHERE clause cannot be a literal, even "
                                                                       "TRUE or FALSE.");
            c.push_back(where->get_value_identifier());
        }
        const Value items = inner(*group_by);
        for (const Value& v : items.items()) {
            ExprPtr e = require_expr(v, "a GROUP BY item");
            if (e->is_literal())
                throw UserException("AGGREGATE-GROUP-BY-NOT-IDENTIFIER",
                                    "When computing " + std::string(name_) + ", the GROUP BY clause cannot contain literals.");
            c.push_back(e->get_value_identifier());
        }
    }

    // The features a call reads besides its values and clauses: the key of
    // MIN_BY and MAX_BY, a count given as a feature, ARRAY_AGG's sort keys.
    // The layer below an aggregation carries forward only what these names
    // list, so an argument missed here is a column the call's SQL reads and
    // its source lacks (as soon as a filter puts a layer in between).
    void further_arguments(const Feature& f, const std::vector<const char*>& values, Names& c) const {
        if (!f.params) return;
        for (const auto& [key, held] : f.params->items()) {
            if (!key.is_text()) continue;
            const std::string& p = key.as_str();
            if (p == "group_by" || p == "where") continue;
            if (std::find(values.begin(), values.end(), p) != values.end()) continue;
            ExprPtr e = require_expr(held, "the parameter '" + p + "'");
            if (e->is_identifier()) {
                c.push_back(e->get_value_identifier());
            } else if (e->is_array()) {
                const Value items = inner(*e);
                for (const Value& v : items.items()) {
                    ExprPtr item = require_expr(v, "an element of the parameter '" + p + "'");
                    if (item->is_identifier()) c.push_back(item->get_value_identifier());
                }
            }
        }
    }

public:
    // Whether the answer may differ with the other value of the flag.
    bool follow_matters() const { return follow_matters_; }

private:
    std::string_view name_;
    const LocalFeatures& lf_;
    Dict& additional_;
    bool follow_;
    FeaturePtr held_;
    // Mutable: members() is a const walk that meets feature literals too.
    mutable bool follow_matters_ = false;
};

// Puts the container's refresh switch back as the walk found it, however
// the walk ends.
class RefreshSuppression {
public:
    explicit RefreshSuppression(LocalFeatures& lf) : lf_(lf), already_(lf.suppress_refresh) { lf_.suppress_refresh = true; }
    ~RefreshSuppression() {
        if (!already_) lf_.suppress_refresh = false;
    }
    RefreshSuppression(const RefreshSuppression&) = delete;
    RefreshSuppression& operator=(const RefreshSuppression&) = delete;

private:
    LocalFeatures& lf_;
    bool already_;
};

// The functions the named features call, each once.
ValueList functions_of(const LocalFeatures& lf, const Names& names) {
    ValueList out;
    std::unordered_set<std::string> seen;
    for (const auto& n : names)
        if (FeaturePtr f = lf.get(n); f && seen.insert(f->function).second) out.emplace_back(f->function);
    return out;
}

}  // namespace

bool require_follow_feature_literals(std::optional<bool> follow_feature_literals) {
    if (!follow_feature_literals)
        throw ApplicationException("FOLLOW-FEATURE-LITERALS-NOT-SET",
                                   "follow_feature_literals needs to be explicitely set to True or False.");
    return *follow_feature_literals;
}

namespace {

// The walk of extract_dependencies_from_expr; `met_feature_literal` (when
// given) is set when a literal naming a feature was met, that is when the
// flag changed or could have changed the answer.
void append_expr_dependencies(const Expr& expr, const LocalFeatures& local_features, bool follow_feature_literals,
                              bool* met_feature_literal, Names& out) {
    // Arrays being walked, each with the next element to visit.
    std::vector<std::pair<const ValueList*, size_t>> open;
    std::vector<Value> held;  // keeps the element lists alive while walked
    const Expr* current = &expr;
    while (true) {
        if (current) {
            if (current->is_identifier()) {
                out.push_back(current->get_value_identifier());
            } else if (current->is_literal()) {
                // The literal's type is asked first, whatever the flag.
                if (current->get_type(&local_features)->is_feature()) {
                    if (met_feature_literal) *met_feature_literal = true;
                    if (follow_feature_literals) out.push_back(current->get_value_feature_name());
                }
            } else if (current->is_array() || current->is_row()) {
                if (open.size() >= kMaxExpressionNesting)
                    throw ApplicationException("EXPRESSION-NESTED-TOO-DEEPLY",
                                               "Expression nested too deeply: more than " +
                                                   std::to_string(kMaxExpressionNesting) + " levels of arrays");
                held.push_back(current->get_inner_exprs(&local_features));
                open.emplace_back(&held.back().items(), 0);
            }
            current = nullptr;
        }
        if (open.empty()) break;
        auto& [items, next] = open.back();
        if (next == items->size()) {
            open.pop_back();
            held.pop_back();
            continue;
        }
        current = require_expr((*items)[next++], "an array element").get();
    }
}

Names walk_expr_dependencies(const Expr& expr, const LocalFeatures& local_features, bool follow_feature_literals,
                             bool* met_feature_literal) {
    Names out;
    append_expr_dependencies(expr, local_features, follow_feature_literals, met_feature_literal, out);
    return out;
}

}  // namespace

std::vector<std::string> extract_dependencies_from_expr(const Expr& expr, const LocalFeatures& local_features,
                                                        bool follow_feature_literals) {
    return walk_expr_dependencies(expr, local_features, follow_feature_literals, nullptr);
}

std::vector<std::string> compute_direct_dependencies_generic(std::string_view feature_name,
                                                             const LocalFeatures& local_features,
                                                             Dict* additional_dependencies,
                                                             std::optional<bool> follow_feature_literals) {
    Dict fresh;
    Dict& additional = map_in_use(additional_dependencies, fresh);
    bool follow = require_follow_feature_literals(follow_feature_literals);
    return generic_rule(*get_feature(feature_name, local_features), feature_name, local_features, additional, follow);
}

namespace {

thread_local DirectDependencyMemo* innermost_memo = nullptr;

// A parameter's value as the memo compares it: the object it holds, else
// null (plain data in a parameter is refused by the rules anyway).
const void* param_object(const Value& v) {
    if (v.is_object()) return v.as_object().get();
    if (v.is_dict()) return &v.as_dict();
    return nullptr;
}

}  // namespace

bool DirectDependencyMemo::same_params(const Entry& entry, const Feature& feature) const {
    if (feature.params != entry.params || feature.params->key_stamp() != entry.params_stamp ||
        feature.params->size() != entry.values_count)
        return false;
    size_t k = entry.values_at;
    for (const auto& item : feature.params->items()) {
        const void* object = param_object(item.second);
        if (!object || object != param_object(held_values_[k++])) return false;
    }
    return true;
}

DirectDependencyMemo::DirectDependencyMemo(const LocalFeatures& local_features)
    : lf_(local_features), outer_(innermost_memo) {
    innermost_memo = this;
}

DirectDependencyMemo::~DirectDependencyMemo() { innermost_memo = outer_; }

DirectDependencyMemo* DirectDependencyMemo::serving(const LocalFeatures& local_features) {
    return innermost_memo && &innermost_memo->lf_ == &local_features ? innermost_memo : nullptr;
}

DirectDependencyMemo::Slot& DirectDependencyMemo::place(std::vector<Slot>& slots, const Feature* feature) {
    const size_t mask = slots.size() - 1;
    // The low bits of an address are alignment: the mix spreads the rest.
    size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(feature) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (slots[at].feature && slots[at].feature != feature) at = (at + 1) & mask;
    return slots[at];
}

void DirectDependencyMemo::grow_slots(size_t wanted) {
    std::vector<Slot> grown(wanted);
    for (Slot& old : slots_)
        if (old.feature) place(grown, old.feature) = std::move(old);
    slots_ = std::move(grown);
}

void DirectDependencyMemo::reserve(size_t entries, size_t values) {
    size_t wanted = slots_.empty() ? 32 : slots_.size();
    while ((used_ + entries + 1) * 2 > wanted) wanted *= 2;
    if (wanted > slots_.size()) grow_slots(wanted);
    held_values_.reserve(held_values_.size() + values);
}

DirectDependencyMemo::Slot& DirectDependencyMemo::slot_of(const Feature* feature) {
    // At most half full, so that a probe soon meets a free slot.
    if ((used_ + 1) * 2 > slots_.size()) grow_slots(slots_.empty() ? 32 : slots_.size() * 2);
    Slot& slot = place(slots_, feature);
    if (!slot.feature) {
        slot.feature = feature;
        ++used_;
    }
    return slot;
}

DirectDependencyMemo::Probe DirectDependencyMemo::probe(std::string_view feature_name, bool follow) {
    return probe(feature_name, lf_.get(feature_name), follow);
}

DirectDependencyMemo::Probe DirectDependencyMemo::probe(std::string_view feature_name, FeaturePtr held, bool follow) {
    Probe out;
    out.held = std::move(held);
    if (!out.held) return out;
    const Slot& slot = slot_of(out.held.get());
    const Entry* found = slot.entries[follow ? 1 : 0];
    if (!found || found->name != feature_name) {
        const Entry* other = slot.entries[follow ? 0 : 1];
        found = other && other->same_either_way && other->name == feature_name ? other : nullptr;
    }
    if (found && out.held->function == found->function && same_params(*found, *out.held))
        out.known = &found->dependencies;
    return out;
}

const std::vector<std::string>& DirectDependencyMemo::keep(std::string_view feature_name, const Probe& probe,
                                                           bool follow, bool same_either_way,
                                                           std::vector<std::string>& dependencies) {
    const FeaturePtr& held = probe.held;
    if (!held || !held->params) return dependencies;
    for (const auto& item : held->params->items())
        if (!param_object(item.second)) return dependencies;
    Entry*& at = slot_of(held.get()).entries[follow ? 1 : 0];
    if (!at) {
        if (block_used_ == block_size_) {
            block_size_ = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kLargestBlock);
            blocks_.push_back(std::make_unique<Entry[]>(block_size_));
            block_used_ = 0;
        }
        at = &blocks_.back()[block_used_++];
    }
    Entry& entry = *at;
    entry.values_at = held_values_.size();
    entry.values_count = held->params->size();
    for (const auto& item : held->params->items()) held_values_.push_back(item.second);
    entry.feature = held;
    entry.name = feature_name;
    entry.function = held->function;
    entry.params = held->params;
    entry.params_stamp = held->params->key_stamp();
    entry.same_either_way = same_either_way;
    entry.dependencies = std::move(dependencies);
    return entry.dependencies;
}

namespace {

// The direct dependencies of a feature, with `additional` the extra names in
// use (`fresh`, the caller's throwaway map, when it has none): the memo's own
// list when it holds one, else the list computed into `scratch`.
const Names& direct_dependencies_in(std::string_view feature_name, const LocalFeatures& local_features,
                                    Dict& additional, const Dict& fresh, bool follow, Names& scratch) {
    if (&additional == &fresh) return direct_dependencies_of(feature_name, local_features, follow, scratch);
    scratch = KindRules(feature_name, local_features, additional, follow).run();
    return scratch;
}

}  // namespace

bool depends_by_parameters_alone(std::string_view function) {
    const Rule rule = rule_of(function);
    if (rule == Rule::Value) return function == "VALUE";
    if (rule != Rule::Other) return false;
    const FunctionRegistry::Resolved found = function_registry()->resolve(function);
    return found.built_in && found.in_force == found.built_in && !found.in_force->is_aggregate();
}

std::vector<std::string> compute_direct_dependencies(std::string_view feature_name, const LocalFeatures& local_features,
                                                     Dict* additional_dependencies,
                                                     std::optional<bool> follow_feature_literals) {
    Dict fresh;
    Dict& additional = map_in_use(additional_dependencies, fresh);
    bool follow = require_follow_feature_literals(follow_feature_literals);
    Names scratch;
    const Names& deps = direct_dependencies_in(feature_name, local_features, additional, fresh, follow, scratch);
    return &deps == &scratch ? std::move(scratch) : deps;
}

const std::vector<std::string>& direct_dependencies_of(std::string_view feature_name,
                                                       const LocalFeatures& local_features, bool follow_feature_literals,
                                                       std::vector<std::string>& scratch) {
    return direct_dependencies_of(feature_name, local_features.get(feature_name), local_features,
                                  follow_feature_literals, scratch);
}

const std::vector<std::string>& direct_dependencies_of(std::string_view feature_name, FeaturePtr held,
                                                       const LocalFeatures& local_features, bool follow_feature_literals,
                                                       std::vector<std::string>& scratch) {
    DirectDependencyMemo* memo = DirectDependencyMemo::serving(local_features);
    Dict fresh;
    if (!memo) {
        scratch = KindRules(feature_name, local_features, fresh, follow_feature_literals, std::move(held)).run();
        return scratch;
    }
    const DirectDependencyMemo::Probe probe = memo->probe(feature_name, std::move(held), follow_feature_literals);
    if (probe.known) return *probe.known;
    KindRules rules(feature_name, local_features, fresh, follow_feature_literals, probe.held);
    scratch = rules.run();
    // A rule may write an extra entry for an unknown function; one written
    // into the throwaway map leaves the answer a function of the feature alone.
    if (fresh.empty())
        return memo->keep(feature_name, probe, follow_feature_literals, !rules.follow_matters(), scratch);
    return scratch;
}

std::vector<std::string> load_missing_features(LocalFeatures& local_features, const std::vector<std::string>& names) {
    Names added;
    for (const auto& name : names) {
        if (local_features.contains(name)) continue;
        local_features.set(name, get_feature(name, local_features));
        added.push_back(name);
    }
    return added;
}

std::vector<std::string> get_upstream_dependencies(const ValueList& nodes, LocalFeatures& local_features,
                                                   Dict* additional_dependencies,
                                                   std::optional<bool> follow_feature_literals) {
    // What the walk knows of each name it has met: one entry (and one
    // hashing) per name for both marks. The names wait on the stack by
    // their ids in the table, which holds each text once.
    enum : unsigned char { kVisited = 1, kInResults = 2 };
    dag::NameTable met;
    // A walk from many names meets at least as many.
    met.reserve(nodes.size());
    std::vector<dag::NodeId> stack;
    for (const Value& node : nodes) {
        if (node.is_none()) continue;
        if (!node.is_text() || node.as_str().empty())
            throw ApplicationException("NODE-NOT-STRING-OR-EMPTY",
                                       "Node node=" + py_repr(node) + " is not a string or is empty.");
        stack.push_back(met.intern(node.as_str()));
    }
    std::vector<unsigned char> marks(met.size(), 0);
    Dict fresh;
    Dict* additional = &map_in_use(additional_dependencies, fresh);
    require_follow_feature_literals(follow_feature_literals);

    RefreshSuppression suppressed(local_features);
    Names results;
    // Read or written at once: a later call may move the marks.
    auto mark_at = [&](dag::NodeId node) -> unsigned char& {
        const size_t at = static_cast<size_t>(node);
        if (at >= marks.size()) marks.resize(at + 1, 0);
        return marks[at];
    };
    bool first_expansion = true;
    Names deps;  // reused from name to name, with the room it has
    while (!stack.empty()) {
        const dag::NodeId id = stack.back();
        stack.pop_back();
        unsigned char& visiting = marks[static_cast<size_t>(id)];
        if (visiting & kVisited) continue;
        visiting |= kVisited;
        // The table's own text: nothing enters the table before the
        // dependencies are marked, at the end of the expansion.
        const std::string& name = met.name(id);
        const Names& found =
            direct_dependencies_in(name, local_features, *additional, fresh, *follow_feature_literals, deps);
        if (&found != &deps) deps.assign(found.begin(), found.end());

        // Loads what the dependencies need. The first expansion looks at the
        // whole container; later ones only at what each load added, which is
        // all that can have changed, so a long walk stays linear.
        // A stored feature carries the unnamed features its definition
        // reads; they exist nowhere else, so they come in before any lookup.
        // Past the first expansion, every feature the walk meets was held
        // then (and had its unnamed features loaded with all the others) or
        // came in through a load below, with its unnamed features: nothing
        // is left to load for the node itself.
        Names added;
        if (first_expansion) added = local_features.load_unnamed_features_of({name});
        const bool any_empty = std::any_of(deps.begin(), deps.end(), [](const std::string& d) { return d.empty(); });
        Names loadable;
        if (any_empty)
            for (const auto& d : deps)
                if (!d.empty()) loadable.push_back(d);
        Names loaded;
        try {
            loaded = load_missing_features(local_features, any_empty ? loadable : deps);
        } catch (const UserException& e) {
            // The lookup knows the unknown name alone; the feature that reads
            // it is where the user wrote it.
            if ((e.code() != "FEATURE-NOT-FOUND" && e.code() != "FUNCTION-NOT-FOUND") || has_location(e)) throw;
            rethrow_at(e, feature_name_to_location(name, &local_features));
        }
        for (auto& n : loaded) added.push_back(std::move(n));
        if (first_expansion) {
            local_features.load_unnamed_features_of(local_features.keys());
            load_functions_in_local_function_registry(local_features);
            first_expansion = false;
        } else if (!added.empty()) {
            for (auto& n : local_features.load_unnamed_features_of(added)) added.push_back(std::move(n));
            load_functions_in_local_function_registry(functions_of(local_features, added), local_features);
        }

        for (const auto& dep : deps) {
            if (dep.empty())
                throw ApplicationException("DEPENDENCY-EMPTY-OR-NONE", "Dependency dep='' is empty or None.");
            const dag::NodeId dep_id = met.intern(dep);
            unsigned char& mark = mark_at(dep_id);
            if (mark & kVisited) continue;
            if (!(mark & kInResults)) {
                mark |= kInResults;
                results.push_back(dep);
            }
            stack.push_back(dep_id);
        }
    }
    return results;
}

namespace {

// What one walk read of a container's features: for each held feature in
// order, where its names lie in `names` (views of the identifiers' own
// texts): VALUE's as its rule gives them, any other's as its parameters
// read them, repeats and its own name included.
struct ParameterReads {
    std::vector<const std::string*> names;
    std::vector<size_t> ends;
    size_t values = 0;  // the parameters of all features
    bool reads_a_feature = false;
};

// Whether every node (None aside) names a held feature.
bool all_held(const ValueList& nodes, const LocalFeatures& local_features) {
    for (const Value& node : nodes)
        if (!node.is_none() && (!node.is_text() || !local_features.contains(node.as_str()))) return false;
    return true;
}
bool all_held(const std::vector<std::string>& names, const LocalFeatures& local_features) {
    for (const std::string& name : names)
        if (!local_features.contains(name)) return false;
    return true;
}

// One walk over a container whose upstream walk from nodes all held is idle
// (see upstream_walk_is_idle); with `reads` given, it also collects what each
// feature reads. False as soon as the walk would not be idle.
bool walk_held_parameter_reads(const LocalFeatures& local_features, ParameterReads* reads) {
    // The functions judged so far: a container repeats a few over many features.
    std::vector<std::pair<std::string_view, bool>> judged;
    auto plain = [&judged](const std::string& function) {
        for (const auto& [name, verdict] : judged)
            if (name == function) return verdict;
        const bool verdict = depends_by_parameters_alone(function);
        judged.emplace_back(function, verdict);
        return verdict;
    };
    // The walk of append_expr_dependencies: each node, then its elements.
    auto reads_held_names = [&](const Value& param) {
        // Borrowed nodes: the container, which holds them all, is held meanwhile.
        return walk_parameter_nodes(param, expr_in_value, [&](const Expr* node) {
            if (node->is_identifier()) {
                const std::string& name = node->value().as_str();
                if (!local_features.contains(name)) return false;
                if (reads) reads->names.push_back(&name);
            } else if (node->is_literal()) {
                if (reads && node->get_type(&local_features)->is_feature()) reads->reads_a_feature = true;
            }
            return !node->is_row();
        });
    };
    if (reads) {
        reads->ends.reserve(local_features.size());
        reads->names.reserve(local_features.size() * 2);
    }
    for (const auto& [key, value] : local_features.features()->items()) {
        // Every held name is met, and checked as a lookup checks it.
        if (!key.is_text() || !is_valid_name(key.as_str())) return false;
        const Feature* feature = feature_in_value(value);
        if (!feature || !plain(feature->function)) return false;
        const bool is_value = feature->function == std::string_view("VALUE");
        const ExprPtr value_param = is_value ? feature->param("value") : nullptr;
        if (is_value && !value_param) return false;
        const size_t begin = reads ? reads->names.size() : 0;
        for (const auto& item : feature->params->items())
            if (!reads_held_names(item.second)) return false;
        if (feature->unnamed_dependencies.is_dict())
            for (const auto& item : feature->unnamed_dependencies.as_dict().items())
                if (!item.first.is_text() || !local_features.contains(item.first.as_str())) return false;
        if (!reads) continue;
        reads->values += feature->params->size();
        std::vector<const std::string*>& names = reads->names;
        if (is_value) {
            // VALUE reads its value when it names a feature, its own name included.
            names.resize(begin);
            if (value_param->is_identifier()) names.push_back(&value_param->value().as_str());
        }
        reads->ends.push_back(names.size());
    }
    return true;
}

}  // namespace

bool upstream_walk_is_idle(const ValueList& nodes, const LocalFeatures& local_features) {
    return all_held(nodes, local_features) && walk_held_parameter_reads(local_features, nullptr);
}

namespace {

// keep_parameter_reads once the start names are known to be held.
void keep_held_parameter_reads(DirectDependencyMemo& memo, const LocalFeatures& local_features) {
    ParameterReads reads;
    // A literal that holds a feature may bring one in when followed.
    if (!walk_held_parameter_reads(local_features, &reads) || reads.reads_a_feature) return;
    memo.reserve(reads.ends.size(), reads.values);
    size_t k = 0, begin = 0;
    for (const auto& [key, value] : local_features.features()->items()) {
        const size_t end = reads.ends[k++];
        DirectDependencyMemo::Probe probe;
        probe.held = feature_of_value(value);
        auto read = [&](size_t i) -> const std::string& { return *reads.names[begin + i]; };
        Names dependencies;
        if (probe.held->function == std::string_view("VALUE")) {
            dependencies.reserve(end - begin);
            for (size_t i = begin; i < end; ++i) dependencies.push_back(*reads.names[i]);
        } else {
            // The distinct names at their first places, less the feature's
            // own, as the generic rule keeps them: only those are copied.
            const std::string_view own = key.as_str();
            dependencies = distinct_names(end - begin, read, read, &own);
        }
        begin = end;
        memo.keep(key.as_str(), probe, false, true, dependencies);
    }
}

}  // namespace

void keep_parameter_reads(DirectDependencyMemo& memo, const ValueList& nodes, const LocalFeatures& local_features) {
    if (all_held(nodes, local_features)) keep_held_parameter_reads(memo, local_features);
}

void keep_parameter_reads(DirectDependencyMemo& memo, const std::vector<std::string>& names,
                          const LocalFeatures& local_features) {
    if (all_held(names, local_features)) keep_held_parameter_reads(memo, local_features);
}

RecursiveDependencies compute_recursive_dependencies(const std::vector<std::string>& explicit_nodes,
                                                     const LocalFeatures& local_features,
                                                     Dict* additional_dependencies,
                                                     std::optional<bool> follow_feature_literals,
                                                     const Dict* precomputed_direct_deps) {
    Dict fresh;
    Dict* additional = &map_in_use(additional_dependencies, fresh);
    require_follow_feature_literals(follow_feature_literals);

    RecursiveDependencies out;
    // The explicit names by id (a name listed twice has one, and keeps its
    // first place with the same answer), and for each the explicit ids its
    // direct dependencies name, in their order, in one flat list: id k's
    // are within[ends[k - 1] .. ends[k]). Ids are given in the order of the
    // names, so each is met first right after the one before it.
    dag::NameTable explicit_ids;
    explicit_ids.reserve(explicit_nodes.size());
    for (const auto& name : explicit_nodes) explicit_ids.intern(name);
    const size_t count = explicit_ids.size();
    std::vector<dag::NodeId> within;
    std::vector<size_t> ends;
    ends.reserve(count);
    auto keep_within = [&](std::string_view dependency) {
        if (const dag::NodeId id = explicit_ids.find(dependency); id != dag::kNoNode) within.push_back(id);
    };
    Dict& full_direct = out.full_direct.as_dict();
    Names scratch;
    for (const auto& name : explicit_nodes) {
        if (static_cast<size_t>(explicit_ids.find(name)) < ends.size()) continue;
        if (const Value* known = precomputed_direct_deps ? precomputed_direct_deps->get(Value(name)) : nullptr) {
            // The caller's lists are checked; the ones computed here are names.
            if (!known->is_sequence())
                throw TypeError("the direct dependencies of " + py_repr_string(name) + " must be a list, not " +
                                known->type_name());
            for (const Value& d : known->items()) {
                if (!d.is_text())
                    throw TypeError("the direct dependencies of " + py_repr_string(name) + " must be str, not " +
                                    d.type_name());
                keep_within(d.as_str());
            }
            full_direct.append_new(Value(name), *known);
        } else {
            const Names& deps =
                direct_dependencies_in(name, local_features, *additional, fresh, *follow_feature_literals, scratch);
            Value list = Value::list();
            list.items().reserve(deps.size());
            for (const auto& d : deps) {
                list.items().emplace_back(d);
                keep_within(d);
            }
            full_direct.append_new(Value(name), std::move(list));
        }
        ends.push_back(within.size());
    }
    // Each walk marks what it reached with its own number: no clearing between walks.
    std::vector<size_t> reached_by(count, 0);
    std::vector<dag::NodeId> stack;
    Dict& recursive = out.recursive.as_dict();
    for (size_t k = 0; k < count; ++k) {
        const size_t walk = k + 1;
        Value reached = Value::list();
        stack.assign(within.begin() + static_cast<std::ptrdiff_t>(k == 0 ? 0 : ends[k - 1]),
                     within.begin() + static_cast<std::ptrdiff_t>(ends[k]));
        while (!stack.empty()) {
            const size_t n = static_cast<size_t>(stack.back());
            stack.pop_back();
            if (reached_by[n] == walk) continue;
            reached_by[n] = walk;
            reached.items().emplace_back(explicit_ids.name(static_cast<dag::NodeId>(n)));
            const size_t begin = n == 0 ? 0 : ends[n - 1];
            for (size_t i = begin; i < ends[n]; ++i)
                if (reached_by[static_cast<size_t>(within[i])] != walk) stack.push_back(within[i]);
        }
        recursive.append_new(Value(explicit_ids.name(static_cast<dag::NodeId>(k))), std::move(reached));
    }
    return out;
}

std::vector<std::string> get_downstream_features(const std::vector<std::string>& nodes,
                                                 const LocalFeatures& local_features, bool follow_feature_literals) {
    std::unordered_map<std::string, std::vector<std::string>> dependents;
    for (const auto& [name, feature] : local_features.all_items())
        for (const auto& [param_name, value] : feature->params->items())
            for (auto& read : extract_dependencies_from_expr(*require_expr(value, "a parameter"), local_features,
                                                              follow_feature_literals))
                dependents[read].push_back(name);
    Names found;
    std::unordered_set<std::string> seen;
    std::deque<std::string> queue;
    for (const auto& n : nodes)
        if (seen.insert(n).second) {
            found.push_back(n);
            queue.push_back(n);
        }
    while (!queue.empty()) {
        std::string n = std::move(queue.front());
        queue.pop_front();
        auto it = dependents.find(n);
        if (it == dependents.end()) continue;
        for (const auto& d : it->second)
            if (seen.insert(d).second) {
                found.push_back(d);
                queue.push_back(d);
            }
    }
    return found;
}

}  // namespace velmora
