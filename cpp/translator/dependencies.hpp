// Which features a feature reads: from its expressions, by the kind of its
// function, upstream (loading what it meets into the container), recursively
// among chosen features, and downstream.
//
// Extra dependencies (`additional_dependencies`) are a map from a feature
// name to the list of names it also depends on; null or empty means none. A
// non-empty map is used itself: the one entry that the direct dependencies
// write (for a function the global registry does not know) lands in it.
// `follow_feature_literals` says whether a literal that names a feature
// depends on it; the operations that leave it unset refuse that state with
// the ApplicationException "FOLLOW-FEATURE-LITERALS-NOT-SET".
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// The flag, or "FOLLOW-FEATURE-LITERALS-NOT-SET".
bool require_follow_feature_literals(std::optional<bool> follow_feature_literals);

// The names one expression reads, in order, repeats kept: an identifier's
// name, a feature literal's name when following them, and those of an
// array's elements at any depth.
std::vector<std::string> extract_dependencies_from_expr(const Expr& expr, const LocalFeatures& local_features,
                                                        bool follow_feature_literals);

// While one is alive on this thread, the direct dependencies of the
// features `local_features` holds are computed once per unchanged feature:
// the same object under the name, calling the same function, with the same
// parameter map holding the same keys and the same value objects. Only
// computations without extra dependencies are kept (an extra map can change
// the answer and receives writes). The expressions inside the parameters
// must not be changed in place meanwhile; the layering holds one for its
// own run, where only loads and typing happen. Memos nest: the innermost
// one serves its container, the others wait.
class DirectDependencyMemo {
public:
    explicit DirectDependencyMemo(const LocalFeatures& local_features);
    ~DirectDependencyMemo();
    DirectDependencyMemo(const DirectDependencyMemo&) = delete;
    DirectDependencyMemo& operator=(const DirectDependencyMemo&) = delete;

    struct Entry {
        FeaturePtr feature;  // held, so that its address is not reused
        std::string name;    // the name it was asked under
        std::string function;
        std::shared_ptr<Dict> params;
        uint64_t params_stamp = 0;
        // Where its parameter values lie among the memo's held values (held
        // too: a replaced value freed would let a new one take its address).
        size_t values_at = 0, values_count = 0;
        std::vector<std::string> dependencies;
        // Whether the other value of the flag gives the same answer (no
        // feature literal met, no rule that reads the flag).
        bool same_either_way = false;
    };
    // The memo serving `local_features` on this thread, or null.
    static DirectDependencyMemo* serving(const LocalFeatures& local_features);
    // Room for `entries` more features and `values` more parameter values.
    void reserve(size_t entries, size_t values);

    // What the memo knows of a name: the feature the container holds under
    // it (null when none), and the kept answer when it still holds for that
    // feature.
    struct Probe {
        FeaturePtr held;
        const std::vector<std::string>* known = nullptr;
    };
    Probe probe(std::string_view feature_name, bool follow);
    // The same for the feature the caller has just found under the name
    // (null: none held), which is not looked up again.
    Probe probe(std::string_view feature_name, FeaturePtr held, bool follow);
    // Keeps the answer for the probed feature (when it can be told again)
    // and gives it back: the kept list, else `dependencies` itself.
    const std::vector<std::string>& keep(std::string_view feature_name, const Probe& probe, bool follow,
                                         bool same_either_way, std::vector<std::string>& dependencies);

private:
    const LocalFeatures& lf_;
    DirectDependencyMemo* outer_;
    // The answers by the feature object they were computed for (each held
    // by its entry, so no other takes its address), one for each value of
    // the flag: open addressing over the addresses, which hash for nothing,
    // where the container's own lookup has hashed the name already. Entries
    // stay put as the slots grow.
    struct Slot {
        const Feature* feature = nullptr;
        std::array<Entry*, 2> entries{};
    };
    Slot& slot_of(const Feature* feature);
    static Slot& place(std::vector<Slot>& slots, const Feature* feature);
    void grow_slots(size_t wanted);
    bool same_params(const Entry& entry, const Feature& feature) const;
    std::vector<Slot> slots_;
    size_t used_ = 0;
    // The entries, made in blocks and never moved; an entry for a feature
    // that changed is written over. The blocks start small and double: a
    // request of a few features would otherwise make and free hundreds of
    // entries it never uses, twice per request.
    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kLargestBlock = 256;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    size_t block_size_ = 0;
    size_t block_used_ = 0;
    std::vector<Value> held_values_;
};

// The default rule: the distinct names the parameters read (less the
// feature's own name), then the feature's extra dependencies.
std::vector<std::string> compute_direct_dependencies_generic(std::string_view feature_name,
                                                             const LocalFeatures& local_features,
                                                             Dict* additional_dependencies,
                                                             std::optional<bool> follow_feature_literals);

// Whether the direct dependencies of a feature calling `function` are the
// names its parameters read, and nothing else: VALUE, and the functions of
// the library (not replaced by a user-defined one) that have no rule of
// their own and aggregate nothing.
bool depends_by_parameters_alone(std::string_view function);

// The names the feature reads directly, by the kind of its function (the
// rules of the catalogue's sources, bindings, transforms, variants, macros,
// external queries, aggregations), else the default rule; each once.
std::vector<std::string> compute_direct_dependencies(std::string_view feature_name, const LocalFeatures& local_features,
                                                     Dict* additional_dependencies,
                                                     std::optional<bool> follow_feature_literals);
// The same without extra dependencies, for a caller that reads the answer
// before it asks for another: the list the serving memo keeps, else
// `scratch` holding the answer.
const std::vector<std::string>& direct_dependencies_of(std::string_view feature_name,
                                                       const LocalFeatures& local_features, bool follow_feature_literals,
                                                       std::vector<std::string>& scratch);
// The same for the feature that the caller has just found under the name
// in the container (null when it holds none): it is not looked up again.
const std::vector<std::string>& direct_dependencies_of(std::string_view feature_name, FeaturePtr held,
                                                       const LocalFeatures& local_features, bool follow_feature_literals,
                                                       std::vector<std::string>& scratch);

// Every name reached from `nodes` (names; None entries are skipped) through
// one or more direct dependencies, each once; a start name only when the
// walk meets it as a dependency before expanding it. Every reached feature
// is loaded into the container on the way (with the unnamed features it
// carries and the user-defined functions it calls); the container does not
// refresh itself meanwhile and gets its refresh switch back as it was.
std::vector<std::string> get_upstream_dependencies(const ValueList& nodes, LocalFeatures& local_features,
                                                   Dict* additional_dependencies,
                                                   std::optional<bool> follow_feature_literals);

// Whether get_upstream_dependencies(nodes, local_features, no extra
// dependencies, feature literals not followed) would meet held features
// only and so change and refuse nothing: every node is held, and every held
// feature has a valid name, calls VALUE (with its value) or a function whose
// dependencies its parameters give (see depends_by_parameters_alone), reads
// held names only, and carries only unnamed features the container holds.
// Its answer then matters only as a list of names.
bool upstream_walk_is_idle(const ValueList& nodes, const LocalFeatures& local_features);

// Arrays nested deeper than this hold no sensible feature definition; the
// walks refuse them (and an array that contains itself).
inline constexpr size_t kMaxExpressionNesting = 1000;

// Visits the expression a parameter value holds and, inside its arrays, their
// elements: each node before its elements, in the order of the dependency
// walk. False as soon as a visit is, a value holds no expression, or arrays
// nest deeper than kMaxExpressionNesting. `node_of` reads a node from its
// value: expr_of_value, or expr_in_value for a walk over values the caller
// holds meanwhile, which takes no count per node.
template <class NodeOf, class Visit>
bool walk_parameter_nodes(const Value& param, NodeOf&& node_of, Visit&& visit) {
    std::vector<std::pair<const ValueList*, size_t>> open;
    auto current = node_of(param);
    while (true) {
        if (!current || !visit(current)) return false;
        if (current->is_array()) {
            if (open.size() >= kMaxExpressionNesting) return false;
            open.emplace_back(&current->value().items(), 0);
        }
        current = nullptr;
        while (!current) {
            if (open.empty()) return true;
            auto& [items, next] = open.back();
            if (next == items->size()) {
                open.pop_back();
                continue;
            }
            current = node_of((*items)[next++]);
            if (!current) return false;
        }
    }
}

template <class Visit>
bool visit_parameter_nodes(const Value& param, Visit&& visit) {
    return walk_parameter_nodes(param, expr_of_value, std::forward<Visit>(visit));
}

// When the upstream walk from `nodes` is idle and no literal holds a
// feature, keeps in `memo` the direct dependencies of every held feature,
// read from the parameters in one walk: the names the rules would compute
// for them, whatever the flag. While the memo serves, no load can then
// bring a feature, nor a user-defined function stand in for one the
// features call.
void keep_parameter_reads(DirectDependencyMemo& memo, const ValueList& nodes, const LocalFeatures& local_features);
// The same from start names given as texts.
void keep_parameter_reads(DirectDependencyMemo& memo, const std::vector<std::string>& names,
                          const LocalFeatures& local_features);

struct RecursiveDependencies {
    // explicit name -> the explicit names it reaches through explicit names.
    Value recursive = Value::dict();
    // explicit name -> its direct dependencies.
    Value full_direct = Value::dict();
};

// For explicit names, their direct dependencies and the explicit names each
// reaches through chains that stay among the explicit names. A name found
// in `precomputed_direct_deps` (a map name -> list) is not computed again.
RecursiveDependencies compute_recursive_dependencies(const std::vector<std::string>& explicit_nodes,
                                                     const LocalFeatures& local_features,
                                                     Dict* additional_dependencies,
                                                     std::optional<bool> follow_feature_literals,
                                                     const Dict* precomputed_direct_deps = nullptr);

// The names of `nodes` with every feature of the container that reads one
// of them through the parameters of features of the container, each once.
std::vector<std::string> get_downstream_features(const std::vector<std::string>& nodes,
                                                 const LocalFeatures& local_features, bool follow_feature_literals);

// Adds the named features the container lacks, looked up through the
// registry lookup (feature_lookup.hpp); returns the names added.
std::vector<std::string> load_missing_features(LocalFeatures& local_features, const std::vector<std::string>& names);

}  // namespace velmora
