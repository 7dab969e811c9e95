// SHOW CREATE FEATURES writes one CREATE FEATURES statement that defines
// the named features and the others of their layer plan, loaded (from the
// request, then the registry) into a copy of the request's base container.
#pragma once

#include "parser/model/antlr_actions.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// Writes "code_snippet" (the text), "query_sql" (one row holding the text,
// in the language the last statement names, else OLVEX) and "query_outputs".
// Nothing when the statements name no feature. Only `actions` is read: the
// request's own language does not choose the dialect.
void show_create_features(const AntlrActions& actions, const Value& used_global_properties, bool is_explain_only,
                          LanguageEnum language,
                          const GetFeatureDetailsFromAntlrActionsOutput& feature_details_from_antlr_actions);

}  // namespace velmora
