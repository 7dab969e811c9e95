// SHOW FEATURES: the stored features of the caller's project, one row per
// feature, read from the registry tables that the request's DuckDB
// connection holds, by a listing query that a nested request translates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/show_listing.hpp"

namespace velmora {

// The listing query of a SHOW FEATURES record (a dict with the filter text
// in "where") in DuckDB SQL, and its output columns. The query reads only
// the rows of the caller's project (the identity's project, "" without one),
// joined on the feature's id within that project.
ListingQuery generate_sql_for_show_features(const Value& action);

// The filter that keeps the names lying under one of `namespaces` at depth
// 1 to `level` (1: direct members only). The namespaces are the texts a
// statement record keeps; a LIKE wildcard written in one ("_" and "%", as in
// VL.MY_NS) stands for itself.
std::string generate_sql_filter_for_namespaces(const std::vector<std::string>& namespaces, int64_t level);

}  // namespace velmora
