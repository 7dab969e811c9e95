// Near names for a function name the request calls but cannot resolve, and
// the recognition of such a call: what the lookup's "FUNCTION-NOT-FOUND"
// message offers. Also the type names offered for an invalid output type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Lowest score of a suggestion; the backup pass (when the main pass found at
// most one name) takes scores from BACKUP_THRESHOLD up to below it.
inline constexpr double MIN_SIMILARITY_THRESHOLD = 0.75;
inline constexpr double BACKUP_THRESHOLD = 0.65;

// Every name the request can call: the names and aliases of the function
// registry in force and the container's UDF and MACRO features; each once,
// sorted by code point.
std::vector<std::string> get_all_available_function_names(const LocalFeatures& local_features);

// How close `candidate_name` is to `attempted_name`, from 0 to 1: the
// Ratcliff/Obershelp ratio of the upper-cased names, lowered for very
// different lengths and one-sided prefixes, raised for shared prefixes and
// suffixes and when the candidate holds nearly every character of the
// attempted name.
double calculate_function_similarity_score(std::string_view attempted_name, std::string_view candidate_name);

// The best candidates, best first, at most `max_suggestions`.
std::vector<std::string> suggest_similar_function_names(std::string_view attempted_name,
                                                        const LocalFeatures& local_features,
                                                        int64_t max_suggestions = 5);

// (true, the name) when a pending call of the container (a
// POTENTIAL_MACRO_OR_UDF feature) calls exactly `feature_name`; else
// (false, none).
std::pair<bool, std::optional<std::string>> is_potential_function_call_error(std::string_view feature_name,
                                                                             const LocalFeatures& local_features);

// The type names offered for an invalid output type, whatever it was.
std::vector<std::string> suggest_similar_types(const Value& invalid_type);

}  // namespace velmora
