// The generated parts the window entries share: their SQL templates per
// dialect, the OVER clause, railroad diagrams, documented signatures,
// positions and display names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/function_docs.hpp"
#include "shared/enums.hpp"

namespace velmora::catalogue::window {

// How an entry takes its arguments, told by its name.
enum class Family { Offset, Ranking, ByKey, TwoVariables, NthValue, FirstOrLast, Buckets, Other };
Family family_of(std::string_view function);

// The fewest and the most arguments a call of the entry takes.
std::pair<size_t, size_t> argument_bounds(std::string_view function);

// The name the SQL and the formatter write for the entry: WF_RANK_DENSE is
// DENSE_RANK, any other name loses every "WF_".
std::string sql_name(std::string_view function);

// The numbering and navigation entries, whose result no frame changes.
bool ignores_frame(std::string_view function);

// The entry's template for `language` (TRINO, DUCKDB, BIGQUERY or DATAFUSION;
// the empty text for any other).
std::string generate_window_function_template(std::string_view function, LanguageEnum language);

// The dialects the templates are written for, in their order.
const std::vector<LanguageEnum>& window_template_languages();

// The template of every dialect of window_template_languages().
std::vector<std::pair<LanguageEnum, std::string>> generate_window_function_templates(std::string_view function);

// BigQuery has no regression functions: WF_REGR_SLOPE, WF_REGR_INTERCEPT and
// WF_REGR_R2 as formulas over the window aggregates it has. Any other name
// is a std::invalid_argument.
std::string generate_regr_window_templates_bigquery(std::string_view function);

std::string generate_window_function_railroad(std::string_view function_name);

std::vector<DocSignaturePtr> generate_doc_signatures(std::string_view function,
                                                     const std::optional<std::string>& return_type = std::nullopt,
                                                     const std::optional<std::string>& return_comment = std::nullopt,
                                                     const std::optional<std::string>& expressions_comment = std::nullopt);

// The ten positions of every window entry and their evaluation modes.
std::vector<std::string> generate_positions(std::string_view function);
std::vector<EvaluationModeEnum> generate_evaluation_mode();

// The SQL name followed by "() OVER ...".
std::string get_window_display_name(std::string_view function);

}  // namespace velmora::catalogue::window
