// Constant formulas (EVAL_CONST: an Olvex formula as text and the type its
// result must have) are computed once, at translation time, and become VALUE
// features holding the result. All formulas of a container that use only the
// request's constants are computed together: one generated Olvex query
// defines the constants and selects every formula with its type, the engine
// translates it to DuckDB SQL, and a fresh in-memory DuckDB connection with
// external access off (no files, network or extensions) runs it.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

void rewrite_eval_const(LocalFeatures& local_features);

// The Olvex literal of one constant value (NULL, TRUE, 12, 1.5, 'it''s',
// TIMESTAMP '...', DATE '...', INTERVAL 'n' SECOND, ARRAY[...]).
std::string format_const_value_for_olvex(const Value& value);

// The feature names a formula refers to, or none when it does not parse.
std::optional<std::set<std::string>> extract_identifiers_from_formula(const std::string& formula);
// Whether the formula parses and names only `available_names`.
bool formula_is_resolvable(const std::string& formula, const std::set<std::string>& available_names);

// The refusal of the EVAL_CONST features among `needed` that the rewrite
// left as they were (a formula that does not parse, or reads what is no
// constant): nothing else can compute them. "EVAL-CONST-UNRESOLVABLE", at
// the first of them, naming its formula and why.
void refuse_unevaluated_constants(const std::vector<std::string>& needed, const LocalFeatures& local_features);

// The Olvex text -> DuckDB SQL step of the evaluation: a nested translation
// under the reference "eval_const_rewrite". The current output levels are
// as before afterwards, whatever happens.
std::string translate_constant_query(const std::string& olvex_query);

// Runs SQL on a fresh local DuckDB connection without external access and
// gives the rows as dicts of column name -> value; a failure is the
// ApplicationException "DUCKDB-QUERY-FAILED". The host provides it.
using LocalDuckdbRunner = std::function<Value(const std::string& sql)>;
// Replaces the runner; returns the previous one.
LocalDuckdbRunner set_local_duckdb_runner(LocalDuckdbRunner runner);

}  // namespace velmora
