// CREATE, ALTER and DROP FEATURES: everything one request asks of the
// catalogue, applied to the request's registry store in one transaction
// (alterations, then drops, then new definitions), committed once, and
// reported as one status row per feature.
//
// Before a definition is stored it is completed: its formula, the
// configuration of a source connection (computed by translating and running
// a SELECT of it), and, for the one VARIANT, MACRO or PREPARED_STATEMENT a
// request may define, a check that it translates (a prepared statement also
// keeps the details of that translation).
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"
#include "parser/model/antlr_actions.hpp"
#include "shared/enums.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// Runs the feature statements of a request; results go to the output data
// ("features_altered", "features_dropped", "features_persisted",
// "features_result", "query_sql", "query_outputs"). `used_global_properties`
// is accepted and not read. Under EXPLAIN the store's work is rolled back.
void feature_statements(const AntlrActions& actions, const Value& used_global_properties, bool is_explain_only,
                        LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& feature_details);

// The status query of the rows (name -> (status, message)) in a dialect.
std::string feature_statements_status_query(const Value& features_result, LanguageEnum language);

// Checks that a VARIANT (or MACRO) definition translates, through a nested
// request on DuckDB; {"response": the nested response}.
Value generate_additional_data_for_variant(const std::string& feature_name, const LocalFeaturesPtr& local_features);
Value generate_additional_data_for_macro(const std::string& feature_name, const LocalFeaturesPtr& local_features);
// The names of identifier expressions -> their types in Olvex syntax, read
// from the registry alone.
Value list_details_from_list_exprs(const Value& list_inputs);

// {"config_as_json": the value a SELECT of the source feature yields on DuckDB}.
Value generate_additional_data_for_sources(const std::string& feature_name, const LocalFeaturesPtr& local_features);

// {"prepared_statement_details": the standalone query over positional input
// tables, its DataFusion SQL, the input and output schemas, the logging level}.
Value generate_additional_data_for_prepared_statement(const std::string& feature_name,
                                                      const LocalFeaturesPtr& local_features);

}  // namespace velmora
