// FORMAT lays the SELECT statements of a query out again as query text. It
// works on what the parse and the feature builder made (statement records,
// the features of the text with the clause each was written in), rebuilds
// each statement's clause lists and clauses, and has the statement formatter
// lay them out.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/misc/query_attributes.hpp"
#include "parser/model/antlr_actions.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// A feature defined by one of these functions is a binding.
const std::vector<std::string>& format_bind_functions();
// A name beginning with one of these was made for an expression the user
// did not name.
const std::vector<std::string>& format_unnamed_prefixes();
// Functions whose features without a clause are left out of the lists.
const std::vector<std::string>& format_resolved_functions();

// Why the query cannot be formatted (a multi-statement query, no SELECT, a
// DROP statement), or none.
std::optional<std::string> formatting_unsupported_reason(const AntlrActions& actions);

// The CONST, WITH and FOR names of the container's features, each list by
// declaration order (999999 without one), then name.
std::array<std::vector<std::string>, 3> build_clause_lists(const LocalFeatures& local_features);

// The clauses of one SELECT record (a dict): select, where, order by with its
// directions and null orderings, limit and offset. An id without an entry in
// a map stands for itself.
std::shared_ptr<QueryAttributes> build_query_attributes_for_action(const Value& record,
                                                                   const Value& ids_to_feature_names,
                                                                   const Value& ids_to_exprs);

// The query's SELECT statements formatted, joined by newlines; none when the
// query cannot be formatted, holds no SELECT, or one SELECT selects nothing.
// With `fix_strict` the container is put in the strict form in place first.
// With `mask_credentials` the credentials of connections are shown masked,
// as by SHOW CREATE FEATURES (the FORMAT statement's answer); without, the
// text keeps them, to be run again (format-before-execution).
std::optional<std::string> get_formatted_query(const AntlrActions& actions,
                                               const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                                               int64_t width = 80, bool escaped = false,
                                               const std::vector<std::string>& options = {}, bool fix_strict = false,
                                               bool mask_credentials = false);

// The FORMAT statement: writes "query_sql" (one row holding the formatted
// text, or the reason it cannot be formatted followed by `query`, in
// `language`) and "query_outputs". The options of the last FORMAT statement
// apply: "WIDTH", "ESCAPED", "FIX".
void format_features(const AntlrActions& actions, LanguageEnum language,
                     const GetFeatureDetailsFromAntlrActionsOutput& feature_details, const std::string& query = "",
                     const std::vector<std::string>& options = {});

}  // namespace velmora
