// A request that prepares a statement gets, as "code_snippet", the query
// text of the features its SELECT statements select, written in the query
// language itself.
#pragma once

#include "parser/model/antlr_actions.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// Nothing without a PREPARE statement. Otherwise the selected names of every
// SELECT statement, in order, first occurrences kept, are fetched for OLVEX
// under the reference "prepared_statement" on a clone of the request's base
// container; none selected is "PREPARE-PREPARED-STATEMENT-NO-FEATURES".
// `used_global_properties`, `is_explain_only` and `language` play no part:
// the text is always asked for in the query language.
void prepare_prepared_statement(const AntlrActions& actions, const Value& used_global_properties,
                                bool is_explain_only, LanguageEnum language,
                                const GetFeatureDetailsFromAntlrActionsOutput& feature_details_from_antlr_actions);

}  // namespace velmora
