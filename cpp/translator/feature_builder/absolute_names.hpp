// The absolute names of the feature identifiers a query writes. The whole
// query is resolved as one statement of one block: the namespaces of all its
// statements form one context, every identifier one FeatureSpec, and one new
// resolver decides them all. Every step is logged as the output
// "namespace_resolution_log".
#pragma once

#include <vector>

#include "shared/value.hpp"
#include "translator/feature_builder/record_view.hpp"

namespace velmora {

// Resolves the records without "nested_query_name" and writes each found
// name (without a leading "LOCAL." or "MAIN.") into every record of that node
// id, nested ones included, under "feature_absolute_name". Returns the list.
const Value& add_absolute_names_to_antlr_features(const Value& antlr_features);
// The same, returning a view of each record as it stands afterwards, so that
// the builder need not read the records again.
std::vector<RecordView> add_absolute_names_to_records(const Value& antlr_features);
// The same over views of the records as they stand (one per record, in order).
std::vector<RecordView> add_absolute_names_to_records(const Value& antlr_features, std::vector<RecordView> views);

// Refuses a name that two top-level definitions of `antlr_features` give, as
// the resolver does ("DUPLICATE_FEATURE_DEFINITION"), for the requests that
// resolve no names: the features built from the records keep only one
// definition of each name.
void refuse_duplicate_definitions(const Value& antlr_features);

// Node id ("feature_name") -> absolute name without "LOCAL." or "MAIN.", for
// the "FEATURE_IDENTIFIER" records of `antlr_features`. Namespace errors of
// the resolver pass unchanged, and then nothing is logged.
Value get_absolute_names_from_antlr_features_new(const ValueList& antlr_features);

}  // namespace velmora
