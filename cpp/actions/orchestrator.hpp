// The engine's entry: one Olvex text in, the response dictionary out.
//
// query_vl_helper opens the request's output level, records the caller,
// replaces the metaprogramming of the text, parses it, stores the
// strict-syntax findings, emits the parse event and hands the statements to
// the pipeline (exec_query), which answers them by kind in a fixed order.
// Every result is output data of the request's level; the response carries
// the whole output data. Nested requests of the engine take the same road
// through safe_query_vl_helper, which turns any failure into the one user
// error "INTERNAL-NESTED-QUERY-FAILED".
//
// All request state lives in the request context, so concurrent requests
// (threads or tasks) never see each other's levels, outputs, containers or
// switches.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "parser/model/antlr_actions.hpp"
#include "shared/enums.hpp"
#include "shared/exceptions.hpp"
#include "shared/value.hpp"

namespace velmora {

// The module whose logger and tracer the request road writes through.
inline constexpr const char* ORCHESTRATOR_MODULE = "velmora._engine.components.orchestrator";
// Where the format comparison files go, relative to the working directory.
inline constexpr const char* FORMAT_COMPARE_DIR = "logs/format_compare";

struct QueryRequest {
    std::string query;
    std::optional<LanguageEnum> language;  // required: none is "LANGUAGE-REQUIRED"
    bool debug_mode = false;
    std::optional<std::vector<std::string>> options;
    std::optional<std::string> reference;  // required: none is "REFERENCE-REQUIRED"
    std::optional<std::vector<std::string>> features_non_affected;
    Value transform_funcs;  // a dict of hook name -> callable, or None
    // Off for the nested requests of the metaprogramming step, which never
    // run the step again.
    bool metaprogramming = true;
};

// The response: {"data", "errors" (None), "debug_mode", "reference"}, in order.
Value query_vl_helper(const QueryRequest& request);

// query_vl_helper for the engine's own nested requests: any failure (other
// than the host's interrupt) is logged and raised as the UserException
// "INTERNAL-NESTED-QUERY-FAILED".
Value safe_query_vl_helper(const QueryRequest& request);

// A reference for a nested request that no earlier nested request of the
// current level used: `reference` itself, else `reference` + "_2", "_3"...
// Outputs are never replaced, so a second request under a used reference
// would leave its answers beside the first one's under other names, and a
// reader of the level would find the first one's.
std::string unused_nested_reference(const std::string& reference);

// The error that a failed nested request becomes, after its log line.
// `reference` and `query` are None when the caller did not give them;
// `error_text` is the caught error's text. Control characters of the texts
// are escaped, in the message and in the log, so that no text of a query can
// start a line of its own.
UserException nested_query_failure(const Value& reference, const Value& query, const std::string& error_text);

// The text of a caught error: "CODE: message" for the engine's errors, the
// error's own text otherwise.
std::string error_text(const std::exception& error);

struct ExecQueryArgs {
    std::string query;
    LanguageEnum language = LanguageEnum::DUCKDB;
    std::optional<std::vector<std::string>> options;
    bool debug_mode = false;
    std::optional<std::string> reference;
    std::optional<std::vector<std::string>> features_non_affected;
    Value const_values;     // a dict, or None
    Value transform_funcs;  // a dict, or None
    std::optional<std::string> original_query;
};

// The statement pipeline of one request.
void exec_query(const AntlrActions& actions, const ExecQueryArgs& args);

// The outputs of the level a response names: its "reference" when it holds
// one, else `reference`. "DATA-NOT-FOUND" / "REFERENCE-NOT-FOUND" for a
// malformed response.
Value get_details_from_response(const Value& response, const std::optional<std::string>& reference = std::nullopt);

// Appends the text about to run and its formatted form to the three
// comparison files under FORMAT_COMPARE_DIR.
void log_format_compare(const std::string& original, const std::string& formatted);

// Item access that serves the engine's own dicts and the host's maps alike:
// the item under `key`, or None when there is none.
Value lookup_item(const Value& container, const Value& key);
// The items of a list, tuple or host sequence.
ValueList iterate_items(const Value& sequence);

}  // namespace velmora
