// The analysis behind the variant rewrite. A VARIANT computes its base again
// with some upstream features replaced; every feature below it whose
// computation the replacements reach needs a copy of its own. The analysis
//   1. walks the graph from the query's final nodes, breadth first, carrying
//      the replacements in force (the context) and naming each copy
//      base + "__CTX_" + its context;
//   2. resolves, for every copy, which copies its parameters read;
//   3. spells out each copy's computation (its path expression);
//   4. merges copies whose computations are equal under one canonical name.
// Nodes are texts (names, literal texts, array texts); internally they are
// numbered in walk order and every lookup by name goes through a hash map,
// so the analysis is linear in the size of the graph it visits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "translator/rewrites/variant_serialization.hpp"

namespace velmora::variants {

// What the walk and the analysis know of a node, asked by its plain name.
struct NodeLookups {
    std::function<std::vector<std::string>(const std::string&)> get_parameters;
    std::function<TextMap(const std::string&)> get_replacements;
    std::function<std::string(const std::string&)> get_function;
};

// "-" becomes "_" in a replacement's name.
std::string sanitize_replacement_name(std::string_view replacement_name);
// The base name, or base + "__CTX_" + key_value parts in key order.
std::string create_unique_node_name(const std::string& base_name, const TextMap& replacements);
// The text before the first "__CTX_".
std::string base_name_of(const std::string& node_name);

struct WalkedNode {
    std::string name;  // contextualised name
    int64_t depth = 0;
};
struct WalkResult {
    std::vector<WalkedNode> nodes;                       // in the order first reached
    std::unordered_map<std::string, TextMap> contexts;   // contextualised name -> context
    // contextualised name -> (replaced parameter -> the copy read in its
    // place). A replacement is computed in the context outside the variant
    // that made it, so its copy does not follow from the reader's context;
    // the walk that chose it records it. Absent for a walk given from
    // outside, whose replacements resolve by the contexts alone.
    std::unordered_map<std::string, TextMap> replaced;
};
WalkResult traverse_dag_with_contexts(const std::vector<std::string>& start_nodes, const NodeLookups& lookups);

struct NodeRecord {
    std::string original_name;
    int64_t level = 0;
    std::string function;
    std::vector<std::string> original_parameters;
    std::vector<std::string> transformed_parameters;
    std::optional<TextMap> replacements;  // removed from merged records
    std::optional<std::string> formula;   // set by the enhancement
    std::optional<std::string> hash;
    std::vector<std::string> equivalent_nodes;  // present when not empty

    // The record as a map, its keys in the order above.
    Value to_value() const;
};

// Records keyed by node name, in insertion order; a name stored again keeps
// its place.
class NodeInfo {
public:
    void set(const std::string& name, NodeRecord record);
    const NodeRecord* find(const std::string& name) const;
    bool contains(const std::string& name) const { return index_.count(name) > 0; }
    size_t size() const { return entries_.size(); }
    const std::vector<std::pair<std::string, NodeRecord>>& entries() const { return entries_; }
    std::vector<std::pair<std::string, NodeRecord>>& entries() { return entries_; }
    Value to_value() const;

private:
    std::vector<std::pair<std::string, NodeRecord>> entries_;
    std::unordered_map<std::string, size_t> index_;
};
NodeInfo node_info_of_value(const Value& value);

// The copies with a non-empty context, by base name, in analysis order.
class ContextualizedNodes {
public:
    void add(const std::string& name, const std::string& base, const TextMap& context);
    // The copies of `base`, in order (names and contexts).
    struct Entry {
        std::string name;
        const TextMap* context;
    };
    std::vector<Entry> of_base(const std::string& base) const;

private:
    std::vector<std::string> names_;
    std::vector<TextMap> contexts_;
    std::unordered_map<std::string, std::vector<size_t>> by_base_;
};

// With `lookups`, an item replaced by a variant finds the copy the walk made
// of that variant under its own replacements too.
// `replaced`, when given, names the copy that each replaced item reads
// (WalkResult::replaced).
std::string transform_array_identifiers(const std::string& array_str, const TextMap& replacements,
                                        const ContextualizedNodes& contextualized_nodes,
                                        const NodeLookups* lookups = nullptr, const TextMap* replaced = nullptr);

NodeInfo node_analysis(const WalkResult& walk, const NodeLookups& lookups);

// The bound on the summed length of the path expressions of one analysis:
// they spell out every computation in full, so a graph of shared sub-results
// can make them grow much faster than the graph; beyond the bound the
// analysis stops with "VARIANT-PATH-EXPRESSIONS-TOO-LARGE".
inline constexpr size_t MAX_PATH_EXPRESSION_CHARS = size_t{64} << 20;

std::string generate_formula(const NodeRecord& record);
// The expression a parameter enters its user's with: the parameter's own
// path expression, else the one-level formula of its record, else an array
// of its items' expressions, else a literal's text + "()";
// "VARIANT-PROBLEM-TRANSFORMED-PARAM" for anything else.
std::string expression_for_param(const std::string& param,
                                 const std::unordered_map<std::string, std::string>& expressions,
                                 const NodeInfo& node_info);
// Node name -> path expression, in processing order (deepest first).
std::vector<std::pair<std::string, std::string>> compute_path_expressions_with_contexts(const NodeInfo& node_info);

std::string get_canonical_param(const std::string& param,
                                const std::unordered_map<std::string, std::string>& canonical_nodes);

using NamesByHash = std::vector<std::pair<std::string, std::vector<std::string>>>;
// The hashes whose set of names (compared as sets) no other hash has, in order.
NamesByHash filter_out_duplicates(const NamesByHash& hash_map);
// canonical node -> the nodes mapped to it, in the order of the entries.
NamesByHash reverse_mapping(const std::vector<std::pair<std::string, std::string>>& canonical_nodes);

struct DeclutterResult {
    NodeInfo enhanced;
    NodeInfo decluttered;
};
DeclutterResult enhance_and_declutter_dag(const NodeInfo& node_info,
                                          const std::vector<std::pair<std::string, std::string>>& expressions);

// The lookups of a container: a VARIANT answers with its base's function
// and parameters and its own replacements; a literal or array text with
// itself as function. Each feature is serialised once per analysis.
class ContainerLookups {
public:
    ContainerLookups(const LocalFeatures& local_features, ExprCatalog& catalog)
        : local_features_(local_features), catalog_(catalog) {}
    const FeatureDict& feature_dict(const std::string& node);
    NodeLookups lookups();

private:
    const LocalFeatures& local_features_;
    ExprCatalog& catalog_;
    std::unordered_map<std::string, FeatureDict> cache_;
};

// The decluttered node info of the container's final nodes.
NodeInfo dag_with_variants(const LocalFeatures& local_features, ExprCatalog& catalog);

}  // namespace velmora::variants
