// The body of a SOURCE layer's CTE: one SELECT that starts from the query's
// constants, joins a derived table per binding (CROSS JOIN) and per external
// source (LEFT JOIN [LATERAL] on its condition), and selects every source
// column under the name of the feature it feeds.
#pragma once

#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Writes the source SELECT of one layer: "identifiers" (the layer's binding
// feature first), "language" and, optionally, "layer" of the parameters.
// Records the description as the output "create_source_query_adapt".
std::string create_source_query(const Dict& jinja_params, const LocalFeaturesPtr& local_features);

// The description of every source of the binding feature: a map with
// "sources", "preprocessing", "on_condition", "column_aliases" and "nature".
Value create_source_query_adapt(const std::string& bws_feature_name, const std::string& source_base,
                                const LocalFeatures& local_features, LanguageEnum language);

// The SELECT text of a description; "SOURCES-AT-LEAST-ONE-SOURCE-REQUIRED"
// without sources.
std::string create_source_query_generate(const Value& sources, const Value& preprocessing, const Value& on_condition,
                                         const Value& column_aliases, const Value& nature, LanguageEnum language);

// Every "." inside a double-quoted span becomes "__".
std::string replace_dots_in_double_quotes(std::string_view text);

}  // namespace velmora
