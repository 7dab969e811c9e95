// DESCRIBE answers with the full definitions of the features it names,
// looked up in the request's own features first, then in the registry.
#pragma once

#include "parser/model/antlr_actions.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// Writes "entities" (each named feature's to_dict, in statement order, a
// name named twice described twice), then "query_sql" (one row whose OUTPUT
// holds those definitions as one-line JSON, in `language`) and
// "query_outputs". Nothing without names. A level that already holds
// "entities" (a SHOW of the same request) is "ENTITIES-OVERWRITTEN"; an
// unknown name fails in the lookup before anything is written.
void describe(const AntlrActions& actions, const Value& used_global_properties, bool is_explain_only,
              LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& feature_details_from_antlr_actions);

}  // namespace velmora
