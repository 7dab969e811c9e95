// What the metaprogramming step needs of the layers above it: nested
// requests of the engine, the request's DuckDB connection, the listings of
// feature names and the registry's keyset records. The request layer
// installs them at start-up; until it has, a call is the
// ApplicationException "META-HOST-NOT-INSTALLED".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// The module whose logger the step writes through.
inline constexpr const char* META_MODULE = "velmora._engine.components.meta.meta";

struct MetaHost {
    // The response of `query` run as a nested request for DuckDB under
    // `reference` (or a name made of it that the current level does not
    // hold yet), which does not run this step again. A failure is the
    // UserException "INTERNAL-NESTED-QUERY-FAILED", at the locations the
    // nested error gave in `query`.
    std::function<Value(const std::string& query, const std::string& reference)> nested_request;
    // The outputs of the level a response names.
    std::function<Value(const Value& response)> response_details;
    // The rows of a query on the request's sealed DuckDB connection (a list
    // of dicts of DuckDB's own values); a failure is "DUCKDB-QUERY-FAILED".
    std::function<Value(const std::string& sql)> query_duckdb;
    // The "NAME" of every entity a listing gives, run as a nested request
    // that does not run this step again.
    std::function<std::vector<std::string>(const std::string& query)> feature_names_from_query;
    // The caller's project's stored KEYSET features read through the
    // registry session: a list of dicts "name", "params",
    // "unnamed_dependencies", in a fixed order, every one of them.
    std::function<Value(const Value& session)> keyset_records;
};

// Replaces the installed services; a member left empty keeps the one before.
void install_meta_host(const MetaHost& host);
// The installed services; members nobody installed refuse when called.
MetaHost meta_host();

}  // namespace velmora
