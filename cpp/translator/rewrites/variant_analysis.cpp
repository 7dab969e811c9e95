/*
 * Starts at the final nodes and works out which copies of each feature the query's variants need,
 * then folds copies with equal computations into one name. dag_with_variants runs the stages in a
 * fixed order: the walk names the copies and records their contexts, node_analysis turns each
 * parameter into the copy it reads, the path expressions spell out each computation, and the
 * decluttering step groups nodes by the hash of that text. Each stage takes the finished result of
 * the one before, because a parameter may refer to a node that was reached later. The stages share
 * only the NodeLookups callbacks, which ContainerLookups answers from a cache by plain name. A
 * contextualised name therefore goes back through base_name_of before it is looked up.
 */
#include "translator/rewrites/variant_analysis.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <numeric>
#include <unordered_set>

#include "registry/feature_lookup.hpp"
#include "translator/query/query_plan.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora::variants {

namespace {

// create_unique_node_name writes this text and base_name_of searches for it, so both depend on the
// same spelling. A plain name that already held it would be cut at that place.
constexpr std::string_view kContextMarker = "__CTX_";

Value names_list(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().push_back(Value(n));
    return out;
}

// Stops at the first item that is not a text; `label` only serves to name the field in the error.
std::vector<std::string> texts_of(const Value& value, std::string_view label) {
    if (!value.is_sequence()) throw TypeError(std::string(label) + " must be a list, not " + value.type_name());
    std::vector<std::string> out;
    for (const Value& v : value.items()) {
        if (!v.is_str()) throw TypeError(std::string(label) + " must hold texts, not " + v.type_name());
        out.push_back(v.as_str());
    }
    return out;
}

// Stable order of node indices by level, ascending or descending.
template <class Levels>
std::vector<size_t> order_by_level(size_t count, const Levels& level_of, bool descending) {
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Ties keep their index order in both directions, which is why descending has its own
    // comparison instead of a reversal afterwards. Levels 0, 1, 1, 2 give 0, 1, 2, 3 ascending and
    // 3, 1, 2, 0 descending.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return descending ? level_of(a) > level_of(b) : level_of(a) < level_of(b);
    });
    return order;
}

// `context` overlaid with the replacements that `name` makes: the context
// the walk reads `name`'s parameters under.
TextMap overlaid_with_replacements(TextMap context, const std::string& name, const NodeLookups& lookups) {
    for (const auto& [key, value] : lookups.get_replacements(name)) text_map_set(context, key, value);
    return context;
}

}  // namespace

// ---------------------------------------------------------------- names

std::string sanitize_replacement_name(std::string_view replacement_name) {
    std::string out(replacement_name);
    std::replace(out.begin(), out.end(), '-', '_');
    return out;
}

// The parts are sorted by key, so two contexts with the same entries in a different order give one
// name and the walk sees one node. With base f and replacements b -> x-1, a -> c the result is
// f__CTX_a_c_b_x_1. An empty context leaves the name as it is, so a node outside all variants
// keeps its plain name.
std::string create_unique_node_name(const std::string& base_name, const TextMap& replacements) {
    if (replacements.empty()) return base_name;
    // Pointers into `replacements` are sorted rather than the map itself, which is const and keeps
    // its own order.
    std::vector<const std::pair<std::string, std::string>*> sorted;
    for (const auto& entry : replacements) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string out = base_name;
    out += kContextMarker;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i) out += '_';
        out += sorted[i]->first;
        out += '_';
        out += sanitize_replacement_name(sorted[i]->second);
    }
    return out;
}

// f__CTX_a_c gives f, and a name without the marker comes back whole.
std::string base_name_of(const std::string& node_name) {
    size_t at = node_name.find(kContextMarker);
    return at == std::string::npos ? node_name : node_name.substr(0, at);
}

// ---------------------------------------------------------------- walk

namespace {

// The replacements in force at a node, and for each replaced name the scope
// its replacement is computed in: the one outside the variant that made the
// replacement. A replacement that reads the feature it replaces (x := a + 10
// replacing a) so reads the feature itself, not its own copy.
struct Scope;
using ScopePtr = std::shared_ptr<const Scope>;
struct Scope {
    TextMap values;
    // Holds an entry for each key of `values`; read_under relies on that and its at() throws when
    // one is missing. The two are therefore written together wherever a scope is built.
    std::unordered_map<std::string, ScopePtr> outer;
};

// `name` read under `scope`: a replaced name is its replacement in the scope
// the replacement is computed in, and there it may stand replaced again.
std::pair<std::string, ScopePtr> read_under(std::string name, ScopePtr scope) {
    // Each turn moves to the scope outside the variant that made the replacement, so the loop ends
    // at the latest in the outermost scope, which replaces nothing. For a -> x made by a variant
    // at the outermost level, reading a gives x with the outermost scope, and x's own parameter a
    // is then read as plain a.
    while (const std::string* replacement = text_map_find(scope->values, name)) {
        ScopePtr outer = scope->outer.at(name);
        // The text is copied out before `scope` is reassigned, because the pointer refers to the
        // values of the scope that is being left.
        name = *replacement;
        scope = std::move(outer);
    }
    return {std::move(name), std::move(scope)};
}

}  // namespace

// A first-in, first-out queue makes the recorded depth of a node its shortest distance from a
// start node. Nodes are checked when they are taken out, not when they are put in, because their
// full name is known only after their own replacements are applied; the queue may therefore hold
// the same node several times.
WalkResult traverse_dag_with_contexts(const std::vector<std::string>& start_nodes, const NodeLookups& lookups) {
    struct Entry {
        std::string name;
        ScopePtr scope;
        int64_t depth;
    };
    WalkResult out;
    std::deque<Entry> queue;
    const ScopePtr outermost = std::make_shared<Scope>();
    for (const auto& start : start_nodes) queue.push_back({start, outermost, 0});
    while (!queue.empty()) {
        Entry entry = std::move(queue.front());
        queue.pop_front();
        ScopePtr scope = entry.scope;
        const TextMap own = lookups.get_replacements(entry.name);
        if (!own.empty()) {
            // The inherited scope is copied, not changed, since other queued entries may share it.
            // A variant that replaces b by y inside a context a -> x gets a -> x and b -> y. The
            // key a keeps the outer scope it had, while b gets the scope the variant itself was
            // reached in. A key that is replaced again takes both the new value and the new outer
            // scope.
            auto overlaid = std::make_shared<Scope>(*entry.scope);
            for (const auto& [key, value] : own) {
                text_map_set(overlaid->values, key, value);
                overlaid->outer[key] = entry.scope;
            }
            scope = std::move(overlaid);
        }
        std::string node = create_unique_node_name(entry.name, scope->values);
        // The contextualised name is the identity of a node: the same feature under two contexts
        // is visited twice, under equal contexts once.
        if (out.contexts.count(node)) continue;
        out.nodes.push_back({node, entry.depth});
        TextMap replaced;
        auto enqueue = [&](const std::string& param) {
            auto [name, read_scope] = read_under(param, scope);
            // read_under hands back the same pointer when the parameter is not replaced, so a
            // different pointer means a replacement was followed. The name recorded here includes
            // the replacement's own replacements, as the walk adds those too when it takes that
            // entry from the queue; both names must agree or the reader would point at no node.
            if (read_scope != scope)
                text_map_set(replaced, param,
                             create_unique_node_name(name, overlaid_with_replacements(read_scope->values, name, lookups)));
            // Stays last in the lambda, because it moves away the name and scope that the lines
            // above still read.
            queue.push_back({std::move(name), std::move(read_scope), entry.depth + 1});
        };
        for (const std::string& param : lookups.get_parameters(entry.name)) {
            // An array text is no node of its own; its identifiers are walked one level below the
            // reader, like direct parameters.
            if (is_serialized_array(param)) {
                for (const std::string& id : get_identifiers_from_array(param)) enqueue(id);
            } else {
                enqueue(param);
            }
        }
        // Uses `node` before the next line moves it into `contexts`. Readers without a replaced
        // parameter get no entry, which node_analysis treats as nothing recorded.
        if (!replaced.empty()) out.replaced.emplace(node, std::move(replaced));
        out.contexts.emplace(std::move(node), scope->values);
    }
    return out;
}

// ---------------------------------------------------------------- records

Value NodeRecord::to_value() const {
    Value out = Value::dict();
    Dict& d = out.as_dict();
    d.set(Value("original_name"), Value(original_name));
    d.set(Value("level"), Value(level));
    d.set(Value("function"), Value(function));
    d.set(Value("original_parameters"), names_list(original_parameters));
    d.set(Value("transformed_parameters"), names_list(transformed_parameters));
    // An absent optional leaves its key out instead of writing an empty value. An empty map is
    // still written: node_analysis stores one for a node outside all contexts, so a missing key
    // differs from an empty context.
    if (replacements) d.set(Value("replacements"), text_map_value(*replacements));
    if (formula) d.set(Value("formula"), Value(*formula));
    if (hash) d.set(Value("hash"), Value(*hash));
    if (!equivalent_nodes.empty()) d.set(Value("equivalent_nodes"), names_list(equivalent_nodes));
    return out;
}

void NodeInfo::set(const std::string& name, NodeRecord record) {
    // emplace leaves an existing key alone, so for a known name `it->second` is its old position
    // and only the record there is replaced. Storing a, b and a again leaves two entries, a with
    // the later record and then b.
    auto [it, added] = index_.emplace(name, entries_.size());
    if (added)
        entries_.emplace_back(name, std::move(record));
    else
        entries_[it->second].second = std::move(record);
}

// Gives null for an unknown name. The pointer leads into the entries vector, so a later set() that
// adds a name can invalidate it.
const NodeRecord* NodeInfo::find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

Value NodeInfo::to_value() const {
    Value out = Value::dict();
    for (const auto& [name, record] : entries_) out.as_dict().set(Value(name), record.to_value());
    return out;
}

// The reverse of NodeInfo::to_value for records that come as plain maps. Only
// `transformed_parameters` must be there, since later stages build the expressions from it; other
// missing fields keep the defaults of NodeRecord.
NodeInfo node_info_of_value(const Value& value) {
    if (!value.is_dict()) throw TypeError("node_info must be a dict, not " + value.type_name());
    NodeInfo out;
    for (const auto& item : value.as_dict().items()) {
        if (!item.first.is_str() || !item.second.is_dict()) throw TypeError("node_info must map names to records");
        const Dict& d = item.second.as_dict();
        auto field = [&](const char* key) -> const Value* { return d.get(Value(key)); };
        NodeRecord r;
        // A name that is not a text is turned into one instead of being refused; `function` is
        // read the same way.
        if (const Value* v = field("original_name")) r.original_name = v->is_str() ? v->as_str() : py_str(*v);
        if (const Value* v = field("level")) r.level = v->as_int();
        if (const Value* v = field("function")) r.function = v->is_str() ? v->as_str() : py_str(*v);
        if (const Value* v = field("original_parameters")) r.original_parameters = texts_of(*v, "original_parameters");
        const Value* transformed = field("transformed_parameters");
        if (!transformed) throw KeyError("'transformed_parameters'");
        r.transformed_parameters = texts_of(*transformed, "transformed_parameters");
        if (const Value* v = field("replacements")) r.replacements = text_map_of_value(*v, "replacements");
        if (const Value* v = field("formula")) r.formula = v->as_str();
        if (const Value* v = field("hash")) r.hash = v->as_str();
        if (const Value* v = field("equivalent_nodes")) r.equivalent_nodes = texts_of(*v, "equivalent_nodes");
        out.set(item.first.as_str(), std::move(r));
    }
    return out;
}

// ---------------------------------------------------------------- node analysis

void ContextualizedNodes::add(const std::string& name, const std::string& base, const TextMap& context) {
    // Taken before the two pushes, so it is the index that the new copy is about to get. The names
    // and contexts are parallel vectors and must grow together.
    by_base_[base].push_back(names_.size());
    names_.push_back(name);
    contexts_.push_back(context);
}

// The names are copied but the contexts are pointers into this object, so the result must be used
// before the next add(), which can move them. An unknown base gives an empty list.
std::vector<ContextualizedNodes::Entry> ContextualizedNodes::of_base(const std::string& base) const {
    std::vector<Entry> out;
    auto it = by_base_.find(base);
    if (it == by_base_.end()) return out;
    for (size_t i : it->second) out.push_back({names_[i], &contexts_[i]});
    return out;
}

// Rewrites each item of an array to the copy it reads under `replacements`. Unlike
// resolve_parameter it never reports an ambiguity: several matches settle on the last one, and no
// match leaves the plain name.
std::string transform_array_identifiers(const std::string& array_str, const TextMap& replacements,
                                        const ContextualizedNodes& contextualized_nodes, const NodeLookups* lookups,
                                        const TextMap* replaced) {
    // Runs through all copies without stopping, so the last match in analysis order wins. With
    // node_analysis that is the deepest one, or the latest walked among equals.
    auto last_copy = [&](const std::string& base, const std::string& fallback, const TextMap& context) {
        const std::string* chosen = &fallback;
        std::vector<ContextualizedNodes::Entry> copies = contextualized_nodes.of_base(base);
        for (const auto& copy : copies)
            if (text_map_covers(*copy.context, context)) chosen = &copy.name;
        return *chosen;
    };
    std::optional<std::string> out = map_array_items(
        array_str,
        [&](const std::string& item) {
            const std::string* r = text_map_find(replacements, item);
            if (!r) return last_copy(item, item, replacements);
            // What the walk recorded comes before a search by context, because the replacement may
            // have been walked in an outer scope whose context does not match this one.
            if (const std::string* read = replaced ? text_map_find(*replaced, item) : nullptr) return *read;
            std::string chosen = last_copy(*r, *r, replacements);
            // A replacement that is itself a variant was walked under the
            // context overlaid with its own replacements (see
            // resolve_parameter); its bare name is no node of the graph.
            if (chosen == *r && lookups) {
                const TextMap walked = overlaid_with_replacements(replacements, *r, *lookups);
                // When the replacement has no replacements of its own, or ones already in force,
                // the context is unchanged and a second search could only fail again.
                if (walked != replacements) chosen = last_copy(*r, *r, walked);
            }
            return chosen;
        },
        true);
    // Without a result from map_array_items the text is handed back unchanged.
    return out ? *out : array_str;
}

namespace {

// Serves both an empty list and one with several candidates. It never returns, so
// resolve_parameter needs no value after its calls.
[[noreturn]] void ambiguous(const char* which, const std::vector<std::string>& candidates) {
    throw ApplicationException(std::string("VARIANT-AMBIGUOUS-") + which,
                               std::string("Case ") + which + ": Too many or not enough choice: " +
                                   py_repr(names_list(candidates)));
}

// One candidate, else P' when it is one of them; none otherwise.
std::optional<std::string> choose(const std::vector<std::string>& candidates, const std::string& contextualised) {
    if (candidates.size() == 1) return candidates.front();
    if (std::find(candidates.begin(), candidates.end(), contextualised) != candidates.end()) return contextualised;
    return std::nullopt;
}

// Three degrees of strictness. For the context a -> x and copies under {a: x}, {a: x, b: y} and
// {a: z}, `exact` finds the first, `compare_values` the first two, and neither of them all three,
// as then only the keys count. `compare_values` has no effect when `exact` is set.
std::vector<std::string> copies_matching(const ContextualizedNodes& nodes, const std::string& base,
                                         const TextMap& context, bool exact, bool compare_values) {
    std::vector<std::string> out;
    for (const auto& copy : nodes.of_base(base)) {
        bool match;
        if (exact) {
            match = text_map_equal(*copy.context, context);
        } else if (compare_values) {
            match = text_map_covers(*copy.context, context);
        } else {
            match = std::all_of(context.begin(), context.end(),
                                [&](const auto& entry) { return text_map_find(*copy.context, entry.first); });
        }
        if (match) out.push_back(copy.name);
    }
    return out;
}

// Tries the cases in order: a parameter that is itself a variant (A1), a reader outside every
// context, a parameter that the context replaces (B1), and one that is merely read under the
// context (B2). Within a case the searches go from strict to loose, and a looser one runs only
// when the stricter found nothing, so that it cannot add rivals to a good match.
std::string resolve_parameter(const std::string& param, const TextMap& context, const ContextualizedNodes& nodes,
                              const NodeLookups& lookups, const TextMap* replaced) {
    const std::string contextualised = create_unique_node_name(param, context);
    if (!lookups.get_replacements(param).empty()) {
        std::vector<std::string> candidates;
        // Copies of a variant are taken whatever their context, because the variant was walked
        // with its own replacements added and its context can differ from the reader's.
        for (const auto& copy : nodes.of_base(param)) candidates.push_back(copy.name);
        if (auto chosen = choose(candidates, contextualised)) return *chosen;
        ambiguous("A1", candidates);
    }
    // With no context there is nothing to replace and only one way to read the parameter, its
    // plain name.
    if (context.empty()) return param;
    if (const std::string* replacement = text_map_find(context, param)) {
        // Take v, a variant with a -> x, where x computes from a. The walk reads x outside v, so
        // its node is plain x and the record for v__CTX_a_x says a -> x. A search by context would
        // look for a copy of x made under a -> x, and the walk made none.
        if (const std::string* read = replaced ? text_map_find(*replaced, param) : nullptr) return *read;
        const std::string& r = *replacement;
        std::vector<std::string> candidates = copies_matching(nodes, r, context, true, true);
        if (candidates.empty()) candidates = copies_matching(nodes, r, context, false, true);
        // A replacement that is itself a variant (a macro call whose argument
        // calls a macro, m(m(1))) was walked under this context overlaid
        // with its own replacements; when those rebind a key of this context
        // neither search above can see its copy, so the walk's own copy is
        // taken.
        if (candidates.empty()) {
            const TextMap walked = overlaid_with_replacements(context, r, lookups);
            if (walked != context) candidates = copies_matching(nodes, r, walked, true, true);
        }
        if (auto chosen = choose(candidates, contextualised)) return *chosen;
        // A replacement by a literal is never an error: its text stands for itself when no copy
        // exists, and the last copy is taken when there are several.
        if (r.starts_with("#")) return candidates.empty() ? r : candidates.back();
        ambiguous("B1", candidates);
    }
    // A parameter that is neither replaced nor a variant was walked under the reader's own
    // context, so the exact search normally settles it. The looser one accepts a copy whose
    // context has the same keys with other values, provided that choose can decide.
    std::vector<std::string> candidates = copies_matching(nodes, param, context, true, true);
    if (candidates.empty()) candidates = copies_matching(nodes, param, context, false, false);
    if (auto chosen = choose(candidates, contextualised)) return *chosen;
    ambiguous("B2", candidates);
}

}  // namespace

NodeInfo node_analysis(const WalkResult& walk, const NodeLookups& lookups) {
    // Sorted again although the walk already yields rising depths, because a walk given from
    // outside need not. This order also decides which copy counts as the last one in the searches.
    const std::vector<size_t> order =
        order_by_level(walk.nodes.size(), [&](size_t i) { return walk.nodes[i].depth; }, false);
    auto context_of = [&](const std::string& name) -> const TextMap& {
        auto it = walk.contexts.find(name);
        // A walked node must have a context, even an empty one; a missing entry is an error and is
        // not read as empty.
        if (it == walk.contexts.end()) throw KeyError("'" + name + "'");
        return it->second;
    };
    ContextualizedNodes contextualized;
    // All copies are registered before the first parameter is resolved, since most parameters lie
    // deeper than their readers and come later in `order`. Nodes with an empty context are left
    // out: they are read by their plain name.
    for (size_t i : order) {
        const TextMap& context = context_of(walk.nodes[i].name);
        if (!context.empty()) contextualized.add(walk.nodes[i].name, base_name_of(walk.nodes[i].name), context);
    }
    NodeInfo out;
    for (size_t i : order) {
        const WalkedNode& node = walk.nodes[i];
        NodeRecord record;
        record.original_name = base_name_of(node.name);
        record.level = node.depth;
        const TextMap& context = context_of(node.name);
        const auto read = walk.replaced.find(node.name);
        const TextMap* replaced = read == walk.replaced.end() ? nullptr : &read->second;
        // The lookups know plain names only, so the original name is asked for and not the
        // contextualised one.
        record.original_parameters = lookups.get_parameters(record.original_name);
        for (const std::string& param : record.original_parameters) {
            if (!is_serialized_array(param)) {
                record.transformed_parameters.push_back(
                    resolve_parameter(param, context, contextualized, lookups, replaced));
            } else if (!context.empty()) {
                record.transformed_parameters.push_back(
                    transform_array_identifiers(param, context, contextualized, &lookups, replaced));
            } else {
                // Outside every context an item is read as it is, unless it
                // is itself a variant: the rule for arrays under a context
                // would hand it a copy made for some variant instead.
                record.transformed_parameters.push_back(*map_array_items(
                    param,
                    [&](const std::string& item) {
                        return resolve_parameter(item, context, contextualized, lookups, replaced);
                    },
                    true));
            }
        }
        record.function = lookups.get_function(record.original_name);
        // Set even when the context is empty, so that an unset value can later mark a merged
        // record.
        record.replacements = context;
        out.set(node.name, std::move(record));
    }
    return out;
}

// ---------------------------------------------------------------- path expressions

std::string generate_formula(const NodeRecord& record) {
    // The name is part of an input's formula because inputs have no computation to tell them
    // apart. Inputs u and v give INPUT(_u_) and INPUT(_v_); with a bare INPUT() they would hash
    // alike and be merged.
    if (record.function == "INPUT") return "INPUT(_" + record.original_name + "_)";
    return record.function + "()";
}

namespace {

// `depth` counts the arrays around `param`, not levels of the graph, because finished expressions
// are taken from the map without recursion.
std::string expression_at(const std::string& param, const std::unordered_map<std::string, std::string>& expressions,
                          const NodeInfo& node_info, size_t depth) {
    if (depth > MAX_ARRAY_NESTING)
        throw ApplicationException("VARIANT-NESTING-TOO-DEEP", "Arrays nested deeper than " +
                                                                   std::to_string(MAX_ARRAY_NESTING) +
                                                                   " levels cannot be analysed for variants");
    if (auto it = expressions.find(param); it != expressions.end()) return it->second;
    // Reached when the parameter's expression is not stored yet. Levels are shortest distances, so
    // a parameter that is also a final node, for example, can be at the same level as its reader
    // or above it.
    if (const NodeRecord* record = node_info.find(param)) return generate_formula(*record);
    // A text that begins with a bracket but does not parse as a list falls through to the error at
    // the end.
    if (param.starts_with("[")) {
        ParsedArray parsed = parse_json_array(param);
        if (parsed.is_list) {
            if (!parsed.all_texts) throw TypeError("an item of " + param + " is not a text");
            std::string out = "ARRAY(";
            for (size_t i = 0; i < parsed.texts.size(); ++i) {
                if (i) out += ',';
                out += expression_at(parsed.texts[i], expressions, node_info, depth + 1);
            }
            return out + ")";
        }
    }
    // Gives the same text as generate_formula does for a literal's record, whose function is the
    // literal itself, so a literal reads alike whether or not it is a node.
    if (param.starts_with("#")) return param + "()";
    throw ApplicationException("VARIANT-PROBLEM-TRANSFORMED-PARAM",
                               "Impossible to find transformed parameter " + param + " in expressions or node_info");
}

// Collects the expressions of one analysis twice: in a map, where later nodes find their
// parameters, and in a list that keeps the processing order for the result. It holds a reference
// to the NodeInfo, which must outlive it.
class PathWriter {
public:
    explicit PathWriter(const NodeInfo& node_info) : node_info_(node_info) {}

    std::string expression_of(const std::string& param) { return expression_at(param, expressions_, node_info_, 0); }

    void store(const std::string& name, std::string expression) {
        // Counts each expression at its full spelled-out length, and the limit is checked before
        // it is stored. Sharing makes this necessary: when each node reads the one below it twice,
        // 20 levels spell the lowest one out 1,048,576 times.
        total_ += expression.size();
        if (total_ > MAX_PATH_EXPRESSION_CHARS)
            throw ApplicationException("VARIANT-PATH-EXPRESSIONS-TOO-LARGE",
                                       "The computations below the variants of this query are too large to compare "
                                       "(more than " +
                                           std::to_string(MAX_PATH_EXPRESSION_CHARS) + " characters spelled out)");
        // Copies the text into the list first, as the next line moves it into the map.
        order_.emplace_back(name, expression);
        expressions_.emplace(name, std::move(expression));
    }

    // Empties the writer's list, so it is the last call on a writer.
    std::vector<std::pair<std::string, std::string>> take() { return std::move(order_); }

private:
    const NodeInfo& node_info_;
    std::unordered_map<std::string, std::string> expressions_;
    std::vector<std::pair<std::string, std::string>> order_;
    size_t total_ = 0;
};

}  // namespace

std::string expression_for_param(const std::string& param,
                                 const std::unordered_map<std::string, std::string>& expressions,
                                 const NodeInfo& node_info) {
    return expression_at(param, expressions, node_info, 0);
}

std::vector<std::pair<std::string, std::string>> compute_path_expressions_with_contexts(const NodeInfo& node_info) {
    const auto& entries = node_info.entries();
    PathWriter writer(node_info);
    // Deepest nodes first, so that a parameter on a deeper level already has its full expression
    // when its reader is spelled out.
    for (size_t i : order_by_level(entries.size(), [&](size_t k) { return entries[k].second.level; }, true)) {
        const auto& [name, record] = entries[i];
        std::vector<std::string> params;
        for (const std::string& p : record.transformed_parameters) params.push_back(writer.expression_of(p));
        if (record.function == "INPUT" || params.empty()) {
            writer.store(name, generate_formula(record));
            continue;
        }
        // A node PLUS that reads the input a and the literal #10 becomes PLUS(INPUT(_a_),#10()).
        std::string out = record.function + "(";
        for (size_t k = 0; k < params.size(); ++k) {
            if (k) out += ',';
            out += params[k];
        }
        writer.store(name, out + ")");
    }
    return writer.take();
}

// ---------------------------------------------------------------- decluttering

std::string get_canonical_param(const std::string& param,
                                const std::unordered_map<std::string, std::string>& canonical_nodes) {
    // Arrays nest at most MAX_ARRAY_NESTING deep (checked by map_array_items).
    if (auto it = canonical_nodes.find(param); it != canonical_nodes.end()) return it->second;
    // An array is no key of the map, so its items are mapped one by one and nested arrays come
    // through here again. A name without an entry stays as it is.
    if (param.starts_with("[")) {
        std::optional<std::string> out = map_array_items(
            param, [&](const std::string& item) { return get_canonical_param(item, canonical_nodes); }, false);
        if (out) return *out;
    }
    return param;
}

NamesByHash filter_out_duplicates(const NamesByHash& hash_map) {
    // Takes the names by value because it sorts them and drops repeats. Each name ends with a zero
    // character, which keeps {ab} and {a, b} apart: their keys are of different lengths.
    auto key_of = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::string key;
        for (const auto& n : names) key += n + '\0';
        return key;
    };
    std::unordered_map<std::string, size_t> count;
    // Counting needs a pass of its own, since an early entry may share its set with a later one.
    // With h1: {a, b}, h2: {b, a} and h3: {c}, only h3 is kept.
    for (const auto& [hash, names] : hash_map) ++count[key_of(names)];
    NamesByHash out;
    for (const auto& entry : hash_map)
        if (count[key_of(entry.second)] == 1) out.push_back(entry);
    return out;
}

NamesByHash reverse_mapping(const std::vector<std::pair<std::string, std::string>>& canonical_nodes) {
    NamesByHash out;
    // Maps a canonical name to its position in `out`; positions stay valid when the vector grows,
    // where pointers would not. The pairs (n1, c), (n2, d), (n3, c) give c: n1, n3 and then d: n2.
    std::unordered_map<std::string, size_t> at;
    for (const auto& [node, canonical] : canonical_nodes) {
        auto [it, added] = at.emplace(canonical, out.size());
        if (added) out.emplace_back(canonical, std::vector<std::string>{});
        out[it->second].second.push_back(node);
    }
    return out;
}

// Works in passes that depend on each other: group the nodes by the hash of their expression, pick
// a canonical name for each group, then rewrite the records. Parameters can be renamed only when
// all groups have their name.
DeclutterResult enhance_and_declutter_dag(const NodeInfo& node_info,
                                          const std::vector<std::pair<std::string, std::string>>& expressions) {
    // The keys are views into `expressions`, which must stay unchanged while this map is in use.
    std::unordered_map<std::string_view, const std::string*> expression_of;
    for (const auto& [name, expression] : expressions) expression_of.emplace(name, &expression);

    struct Group {
        std::vector<std::string> nodes;
        std::vector<std::string> names;  // distinct original names, first seen first
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> group_of_hash;
    DeclutterResult out;
    for (const auto& [name, record] : node_info.entries()) {
        auto found = expression_of.find(name);
        // Every node needs an expression, so `expressions` must come from this same node_info.
        if (found == expression_of.end()) throw KeyError("'" + name + "'");
        NodeRecord enhanced = record;
        enhanced.formula = *found->second;
        enhanced.hash = hash_str(*enhanced.formula);
        auto [it, added] = group_of_hash.emplace(*enhanced.hash, groups.size());
        if (added) groups.emplace_back();
        // Taken after the possible emplace_back, which can move the groups and would leave an
        // earlier reference dangling.
        Group& group = groups[it->second];
        group.nodes.push_back(name);
        if (std::find(group.names.begin(), group.names.end(), record.original_name) == group.names.end())
            group.names.push_back(record.original_name);
        out.enhanced.set(name, std::move(enhanced));
    }

    // A set of names that one hash alone has names the computation plainly;
    // sets that several hashes share (one feature computed in several ways)
    // name none of them.
    NamesByHash names_by_hash;
    // The group's number stands in for its hash; filter_out_duplicates compares only the names and
    // hands the key back.
    for (size_t g = 0; g < groups.size(); ++g) names_by_hash.emplace_back(std::to_string(g), groups[g].names);
    std::unordered_set<std::string> kept;
    for (const auto& [g, names] : filter_out_duplicates(names_by_hash)) kept.insert(g);

    std::unordered_map<std::string, std::string> canonical_nodes;
    std::vector<std::pair<std::string, std::string>> canonical_order;
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        std::string canonical;
        // A group with a name set of its own takes its smallest original name, even if no node is
        // called that: the only node f__CTX_a_x becomes plain f. If f is computed in two ways, by
        // f and by f__CTX_a_x, both groups have the set {f} and neither may claim it, so each
        // takes its shortest node name and the two stay apart. The first wins between equal
        // lengths.
        if (kept.count(std::to_string(g))) {
            canonical = *std::min_element(group.names.begin(), group.names.end());
        } else {
            canonical = group.nodes.front();
            for (const auto& n : group.nodes)
                if (n.size() < canonical.size()) canonical = n;
        }
        for (const auto& n : group.nodes) {
            canonical_nodes[n] = canonical;
            canonical_order.emplace_back(n, canonical);
        }
    }
    std::unordered_map<std::string, std::vector<std::string>> reverse;
    for (auto& [canonical, nodes] : reverse_mapping(canonical_order)) reverse.emplace(canonical, std::move(nodes));

    for (const auto& [name, enhanced] : out.enhanced.entries()) {
        const std::string& canonical = canonical_nodes[name];
        NodeRecord record = enhanced;
        // Parameters must follow the renaming, or they would point at names that the decluttered
        // graph no longer has.
        for (auto& p : record.transformed_parameters) p = get_canonical_param(p, canonical_nodes);
        record.equivalent_nodes.clear();
        // The canonical name is not listed as its own equivalent. When it is a plain name that no
        // node has, all nodes of the group are listed.
        for (const auto& n : reverse[canonical])
            if (n != canonical) record.equivalent_nodes.push_back(n);
        // Nodes with the same canonical name write to one entry: it keeps the place of the first
        // and the record of the last.
        out.decluttered.set(canonical, std::move(record));
    }
    return out;
}

// ---------------------------------------------------------------- the container's graph

const FeatureDict& ContainerLookups::feature_dict(const std::string& node) {
    // The returned reference points into the cache. It stays valid while other nodes are added,
    // because an unordered_map does not move its elements when it grows.
    if (auto it = cache_.find(node); it != cache_.end()) return it->second;
    FeatureDict out;
    // Literals and array texts are not features of the container, so they are answered here
    // without parameters or replacements.
    if (node.starts_with("#") || is_serialized_array(node)) {
        out.function = node;
        return cache_.emplace(node, std::move(out)).first->second;
    }
    // A VARIANT reads as its base (through any VARIANT of a VARIANT) with
    // the outermost variant's replacements.
    std::optional<TextMap> replacements;
    std::unordered_set<std::string> seen;
    std::string name = extract_string_from_json_list_of_one(node);
    for (;;) {
        // Follows the bases by name and stops when one comes up again. If A is a variant of B and
        // B of A, the third turn meets A once more and throws instead of looping forever.
        if (!seen.insert(name).second)
            throw ApplicationException("VARIANT-BASE-CYCLE",
                                       "The variant " + node + " is its own base through " + name);
        FeaturePtr feature = get_feature(name, local_features_);
        out = feature_obj_to_dict(*feature, &local_features_, &catalog_);
        if (out.function != "VARIANT") break;
        // Only the first set found is kept. If V1 varies V2 with a -> x, and V2 varies f with b ->
        // y, then V1 answers with f's function and parameters and with a -> x alone.
        if (!replacements) replacements = out.replacements;
        // A copy, because `out` is overwritten below while the base is still needed.
        const std::string base = out.parameters.front();
        if (base.starts_with("#") || is_serialized_array(base)) {
            out = FeatureDict{};
            out.function = base;
            break;
        }
        name = extract_string_from_json_list_of_one(base);
    }
    // Put back after the loop, as `out` by then describes the base. The result is cached under the
    // name that was asked for, not under the base's.
    if (replacements) out.replacements = std::move(replacements);
    return cache_.emplace(node, std::move(out)).first->second;
}

// The callbacks hold a pointer to this object and must not be used after it is gone. They return
// copies, so callers can keep the answers.
NodeLookups ContainerLookups::lookups() {
    return NodeLookups{
        [this](const std::string& n) { return feature_dict(n).parameters; },
        [this](const std::string& n) { return feature_dict(n).replacements.value_or(TextMap{}); },
        [this](const std::string& n) { return feature_dict(n).function; },
    };
}

NodeInfo dag_with_variants(const LocalFeatures& local_features, ExprCatalog& catalog) {
    // Declared before the lookups that point to it and alive to the end, so the walk and the node
    // analysis share one cache.
    ContainerLookups container(local_features, catalog);
    NodeLookups lookups = container.lookups();
    WalkResult walk = traverse_dag_with_contexts(names_of(local_features.final_nodes, "final_nodes"), lookups);
    NodeInfo node_info = node_analysis(walk, lookups);
    auto expressions = compute_path_expressions_with_contexts(node_info);
    NodeInfo decluttered = enhance_and_declutter_dag(node_info, expressions).decluttered;
    // A record that stands for several copies has no single context to report, so its replacements
    // are dropped. With one equivalent they stay: f standing only for f__CTX_a_x still shows a ->
    // x.
    for (auto& [name, record] : decluttered.entries())
        if (record.equivalent_nodes.size() > 1) record.replacements.reset();
    return decluttered;
}

}  // namespace velmora::variants
