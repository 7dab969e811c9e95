// Sources whose rows live outside the feature graph, made into finished SQL
// before layering:
// - EXTERNAL_COLUMNS (a table, a view, the user's own SQL, or rows written
//   inline as CSV or JSON) becomes EXTERNAL_SQL or EXTERNAL_VIEW with its
//   query, join condition and row type;
// - BIND_COLUMNS over inline CSV or JSON rows becomes BIND_SQL over them.
// Inline rows reach SQL only as string literals of the target dialect, each
// cast to its declared type, so no value of the data can change the query.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/types.hpp"
#include "shared/jinja.hpp"

namespace velmora {

// "{{ select_prefix }} {{ select_items | join(', ') }} FROM {{ from_clause }}"
const TemplateCompiled& template_select_query();
std::string render_select_query(const std::string& select_prefix, const std::vector<std::string>& select_items,
                                const std::string& from_clause);

// One value as an SQL literal of the dialect: NULL for none, otherwise a
// string literal of the value's text form (booleans true/false, integers in
// all their digits, floats in their shortest round-trip form, lists and maps
// as compact JSON with non-ASCII characters escaped).
std::string escape_sql_value(const Value& value, LanguageEnum language);

// The FROM clause and the select items (one per source column) that read
// inline rows; user errors "EXTERNAL-COLUMNS-CSV-..." / "EXTERNAL-COLUMNS-
// JSON-..." carrying `location`.
std::pair<std::string, std::vector<std::string>> parse_csv_to_source(
    std::string_view csv_content, const std::vector<std::string>& source_columns,
    const std::vector<TypePtr>& column_types, const std::string& feature_name, const Value& location,
    LanguageEnum language);
std::pair<std::string, std::vector<std::string>> parse_json_to_source(
    std::string_view json_content, const std::vector<std::string>& source_columns,
    const std::vector<TypePtr>& column_types, const std::string& feature_name, const Value& location,
    LanguageEnum language);

// Pieces of the external-table rewrite, exposed for their own tests.
std::vector<std::string> build_select_items_with_aliases(const std::vector<std::string>& source_columns,
                                                         const std::vector<std::string>& aliases);
std::vector<std::string> apply_aliases_to_select_items(const std::vector<std::string>& base_select_items,
                                                       const std::vector<std::string>& aliases,
                                                       const std::vector<TypePtr>& column_types,
                                                       LanguageEnum language);
std::string render_literal_on_condition(const std::string& bound_col, const Value& literal_value,
                                        LanguageEnum language);
// With `quote_columns` (the columns of inline rows) a bound column is
// written as the readers name it, quoted when it is not a plain identifier.
std::vector<std::string> build_on_conditions(const std::vector<std::string>& bound_columns,
                                             const std::vector<ExprPtr>& bound_feature_exprs,
                                             const std::string& feature_name, const LocalFeatures& local_features,
                                             LanguageEnum language, bool quote_columns = false);

void rewrite_external_table(LocalFeatures& local_features);
void rewrite_bind_columns(LocalFeatures& local_features);

// Installs the two rewrites into the fetch driver.
void install_source_rewrites();

}  // namespace velmora
