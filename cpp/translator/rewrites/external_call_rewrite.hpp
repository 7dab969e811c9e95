// EXTERNAL_SQL and EXTERNAL_VIEW features declare a row whose values come from
// a SQL query (or a view) joined to the other features. Each is split into a
// query feature, whose SQL is the declared query with one more column,
// "final_row", packing the fields the request reads, and an extract feature
// that takes over the input's name and reads that column as a row of
// exactly those fields. The engine runs no outside query here: the split
// features are written into SQL by the source builder.
#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Rewrites the container in place.
void external_call_rewrite(LocalFeatures& local_features);

// A join condition written as an expression (ON id = 5) becomes the SQL text
// the source joins on, in `language`: the expression written inline, each
// input it reads as a reference (%ID) to the column the source CTE holds it
// in, as a condition written as text reads it. The expression is written
// from its types, so only the query features of a typed container (a
// SELECT's, typed before its rewrites) are written; until then a query
// feature reads its condition as a feature.
void write_join_conditions(LocalFeatures& local_features, LanguageEnum language);

}  // namespace velmora
