// Rewrites that put a parsed query into the canonical form of the strict
// syntax before it is formatted (FORMAT with fixing on).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "translator/format/feature_lookups.hpp"

namespace velmora::format {

// The binding functions: a feature defined by one belongs to the FOR clause.
const std::vector<std::string>& bind_functions();
bool is_bind_function(const std::string& function_name);

// Edits the stylistic details of every feature of the container in place:
// STRUCT becomes ROW, LIST becomes ARRAY, constructors take parentheses, and
// the name the user wrote for a call gives way to the catalogue name.
// Features without details are left alone. Applying it twice changes
// nothing more.
void apply_strict_patches(LocalFeatures& local_features);

// The sort key of a name in the FOR clause: its declaration order, 999999
// without one.
int64_t declaration_order_key(const std::string& name, const FeatureLookup& lookup);

// Moves the binding features of the WITH list to the FOR list (setting
// their query clause to FOR) and sorts the FOR list by declaration order
// (stably: the given FOR names first, then the moved ones, in WITH order).
// Returns the new WITH and FOR lists.
struct BindPositions {
    std::vector<std::string> with_features;
    std::vector<std::string> for_features;
};
BindPositions fix_bind_positions(const std::vector<std::string>& with_features,
                                 const std::vector<std::string>& for_features, const FeatureLookup& lookup);

}  // namespace velmora::format
