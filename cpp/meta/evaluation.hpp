// The constant evaluation: the evaluation query of a text runs as one
// nested request of the engine (target DuckDB, reference "meta_evaluation")
// and its SQL as one query on the request's sealed DuckDB connection; the
// tokens are then replaced by their values (@echo as raw text, @literal as
// a literal of the query language) and the constants kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "meta/meta_scan.hpp"
#include "shared/value.hpp"

namespace velmora {

// The one result row of an evaluation query (a dict of column -> value).
using EvaluateFunction = std::function<Value(const std::string& query)>;

// Runs the evaluation query. A failing nested request arrives as
// "INTERNAL-NESTED-QUERY-FAILED"; a failing DuckDB query, or a result of
// other than one row, is the ApplicationException
// "META-QUERY-EVALUATION-FAILED".
Value evaluate_query(const std::string& query);

struct ConstEvaluation {
    std::string text;   // the text after the CONST blocks and tokens
    Value const_values;  // a dict
    std::vector<TextEdits> edits;  // how `text` came from the scanned text, step by step
};

// Plans, evaluates and substitutes the CONST blocks and tokens of a scanned
// text, recording "metaprogramming_debug" when `record` is set. An
// evaluation that fails is reported as the user's error of the entry that
// caused it, at its place in the user's text (`origin`), with the code of
// the failure; finding that entry may evaluate parts of the query again.
ConstEvaluation evaluate_const_blocks_and_tokens(const MetaScan& scan, const EvaluateFunction& evaluate,
                                                 const TextOrigin& origin, bool record);

// The text with every @echo and @literal token replaced by its value in the
// result row. `token_locations`, when given, holds where the user wrote
// each token (in text order), for the refusals.
std::string replace_at_tokens_with_results(std::string_view text, const Value& evaluation_results,
                                           const std::vector<Value>* token_locations = nullptr,
                                           TextEdits* edits = nullptr);

// The value as a literal of the query language, its type given as TYPEOF
// writes it. NULL is written as a NULL of that type.
std::string literal_text(const Value& value, const std::string& type_text);

}  // namespace velmora
