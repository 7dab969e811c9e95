/*
 * Normalizes parsed features ahead of formatting, in two independent steps. apply_strict_patches
 * rewrites the stylistic details stored on each feature, while fix_bind_positions regroups names
 * between the WITH and FOR lists and orders the latter. Both change the features themselves, so
 * later readers of the same features see the result.
 */
#include "translator/format/strict_patch.hpp"

#include <algorithm>

namespace velmora::format {

const std::vector<std::string>& bind_functions() {
    static const std::vector<std::string> names = {"BIND_VALUES", "BIND_VALUE",   "BIND_SQL",
                                                   "BIND_SQL_OR", "BIND_COLUMNS", "BIND_KEYSET"};
    return names;
}

// The comparison is exact, including case, so the name has to be spelled as in the list.
bool is_bind_function(const std::string& function_name) {
    const auto& names = bind_functions();
    return std::find(names.begin(), names.end(), function_name) != names.end();
}

void apply_strict_patches(LocalFeatures& local_features) {
    const Value keyword_key("constructor_keyword");
    const Value brackets_key("constructor_brackets");
    for (const auto& [name, feature] : local_features.all_items()) {
        if (!feature->stylistic_details || feature->stylistic_details->empty()) continue;
        Dict* details = feature->stylistic_details.own();
        // Keywords other than STRUCT and LIST stay as they are, and a missing one is not added.
        // ROW and ARRAY match neither test, which is why a second run changes nothing.
        if (const Value* keyword = details->get(keyword_key)) {
            if (*keyword == Value("STRUCT")) details->set(keyword_key, Value("ROW"));
            else if (*keyword == Value("LIST")) details->set(keyword_key, Value("ARRAY"));
        }
        if (feature->function == "ARRAY_CONSTRUCTOR" || feature->function == "ROW_CONSTRUCTOR")
            details->set(brackets_key, Value("PARENS"));
        details->erase(Value("original_function_name"));
    }
}

int64_t declaration_order_key(const std::string& name, const FeatureLookup& lookup) {
    return lookup.get_feature(name)->declaration_order.value_or(999999);
}

BindPositions fix_bind_positions(const std::vector<std::string>& with_features,
                                 const std::vector<std::string>& for_features, const FeatureLookup& lookup) {
    BindPositions out;
    out.for_features = for_features;
    for (const std::string& name : with_features) {
        FeaturePtr feature = lookup.get_feature(name);
        if (is_bind_function(feature->function)) {
            out.for_features.push_back(name);
            // The feature's own clause has to follow the move, or it would disagree with the
            // returned lists.
            feature->query_clause = QueryClauseEnum::FOR;
        } else {
            out.with_features.push_back(name);
        }
    }
    // Each key is looked up once, not once per comparison.
    std::vector<std::pair<int64_t, size_t>> keys;
    keys.reserve(out.for_features.size());
    // With FOR holding a (order 4) and WITH holding the binding feature b (order 2), the list here
    // is a, b and the keys {4, 0}, {2, 1} sort to b, a.
    for (size_t i = 0; i < out.for_features.size(); ++i)
        keys.emplace_back(declaration_order_key(out.for_features[i], lookup), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The indices refer to the unsorted list, so the result is gathered separately before it
    // replaces that list.
    std::vector<std::string> sorted;
    sorted.reserve(keys.size());
    for (const auto& [key, i] : keys) sorted.push_back(out.for_features[i]);
    out.for_features = std::move(sorted);
    return out;
}

}  // namespace velmora::format
