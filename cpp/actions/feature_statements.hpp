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

#include <memory>
#include <string>

#include "datamodel/expr_and_features/local_features.hpp"
#include "parser/model/antlr_actions.hpp"
#include "shared/enums.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

class RegistryStore;

// Runs the feature statements of a request; results go to the output data
// ("features_altered", "features_dropped", "features_persisted",
// "features_result", "query_sql", "query_outputs"). `used_global_properties`
// is accepted and not read. Under EXPLAIN the store's work is rolled back.
void feature_statements(const AntlrActions& actions, const Value& used_global_properties, bool is_explain_only,
                        LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& feature_details);

// A request's feature statements run before its SHOW, SHOW CREATE and
// DESCRIBE statements, which can still fail. While one of these is alive on
// the thread, the commit of feature_statements waits for finish(); left
// without it (a later statement failed), the stored work is rolled back, so
// a refused request leaves the registry as it found it. Scopes nest: a
// nested request's statements commit with that request.
class DeferredFeatureCommit {
public:
    DeferredFeatureCommit();
    ~DeferredFeatureCommit();
    DeferredFeatureCommit(const DeferredFeatureCommit&) = delete;
    DeferredFeatureCommit& operator=(const DeferredFeatureCommit&) = delete;
    // Commits the work feature_statements left to this scope, if any.
    void finish();

private:
    friend void feature_statements(const AntlrActions&, const Value&, bool, LanguageEnum,
                                   const GetFeatureDetailsFromAntlrActionsOutput&);
    DeferredFeatureCommit* outer_;
    std::shared_ptr<RegistryStore> pending_;
};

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
