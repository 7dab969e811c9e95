// Answers the engine computes itself (a formatted text, a description, a
// listing) reach the caller like every other answer: as a query, here one
// over literal rows.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

using StaticColumns = std::vector<std::pair<std::string, std::string>>;

// A SELECT in `language` that returns `data` (a list of maps, column name to
// value) as literal rows. With `fixed_columns` (name, type text in the
// engine's notation) those are the columns, in order, each value cast to its
// column's type (a list in an array column as the dialect's array literal of
// typed elements); keys outside them are dropped and a missing or null value
// is NULL. Without them the columns are the rows' keys in order of first
// appearance, all VARCHAR. BigQuery gets an array of STRING structures.
std::string generate_query_sql_to_return_static_data(const Value& data,
                                                     const std::optional<StaticColumns>& fixed_columns,
                                                     LanguageEnum language);

// Columns given as data: None, or a list of pairs of two texts; anything
// else is a TypeError.
std::optional<StaticColumns> static_columns_from_value(const Value& fixed_columns);

// The one text column of a static answer: ("OUTPUT", "VARCHAR").
const StaticColumns& static_output_columns();
// The columns as the output "query_outputs" holds them: a list of pairs.
Value static_columns_value(const StaticColumns& columns);

// Writes "query_sql" (one row holding `text` in the OUTPUT column, as a query
// in `language`), then "query_outputs", in the current output level.
void add_static_text_answer(const std::string& text, LanguageEnum language);

}  // namespace velmora
