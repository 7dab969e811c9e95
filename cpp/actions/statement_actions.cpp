/*
 * Fills one ActionSeams record with the functions that carry out the statements and hands it to
 * install_action_seams, so that a caller holding only the seams can reach them. Entries whose
 * function takes the usual five fields of an ActionCall go through the adapter
 * run_statement_action; the others are the function itself or a lambda that picks out the
 * arguments it needs. No statement runs while the record is being filled.
 */
#include "actions/statement_actions.hpp"

#include "actions/action_seams.hpp"
#include "actions/describe.hpp"
#include "actions/format_features.hpp"
#include "actions/prepare_prepared_statement.hpp"
#include "actions/show_create_features.hpp"
#include "actions/show_entities.hpp"
#include "actions/static_data.hpp"
#include "actions/use_global_properties.hpp"

namespace velmora {
namespace {

// The actions that read the statements, the USE properties, the EXPLAIN
// flag, the language and the feature details.
template <void (*Action)(const AntlrActions&, const Value&, bool, LanguageEnum,
                         const GetFeatureDetailsFromAntlrActionsOutput&)>
void run_statement_action(const ActionCall& call) {
    // The action is a template argument, so each instantiation is a plain function with no
    // captured state and can be put in a seam directly.
    Action(call.actions, call.global_properties, call.is_explain, call.language, call.feature_details);
}

}  // namespace

void install_statement_actions() {
    ActionSeams seams;
    seams.use_global_properties = use_global_properties;
    seams.format_features = [](const ActionCall& call) {
        format_features(call.actions, call.language, call.feature_details, call.query, call.options);
    };
    seams.get_formatted_query = [](const AntlrActions& actions, const GetFeatureDetailsFromAntlrActionsOutput& details,
                                   int64_t width, bool escaped, const std::vector<std::string>& options,
                                   bool fix_strict) {
        return get_formatted_query(actions, details, width, escaped, options, fix_strict);
    };
    seams.prepare_prepared_statement = run_statement_action<&prepare_prepared_statement>;
    seams.show_entities = [](const ActionCall& call) { show_entities(call.actions, call.is_explain, call.language); };
    seams.show_create_features = run_statement_action<&show_create_features>;
    seams.describe = run_statement_action<&describe>;
    seams.generate_query_sql_to_return_static_data = [](const Value& rows, const Value& columns,
                                                        LanguageEnum language) {
        // The seam carries the columns as a Value. None turns into nullopt, which makes the
        // generator take the columns from the keys of the rows.
        return generate_query_sql_to_return_static_data(rows, static_columns_from_value(columns), language);
    };
    install_action_seams(seams);
}

}  // namespace velmora
