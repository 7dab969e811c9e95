/*
 * Pools the features selected by all SELECT statements of a PREPARE request into a single select
 * clause and stores the text fetched for it as output data, reading the id-to-name map and the
 * request's base container, which must be filled beforehand.
 */
#include "actions/prepare_prepared_statement.hpp"

#include "actions/action_support.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"
#include "translator/fetch.hpp"

namespace velmora {

void prepare_prepared_statement(const AntlrActions& actions, const Value& /*used_global_properties*/,
                                bool /*is_explain_only*/, LanguageEnum /*language*/,
                                const GetFeatureDetailsFromAntlrActionsOutput& feature_details_from_antlr_actions) {
    if (!actions.is_prepared_statement()) return;
    std::vector<std::string> names;
    for (const AntlrActionPtr& select : actions.where_type(OlvexActionType::SELECT_FEATURES).actions)
        for (std::string& name : selected_feature_names(*select, feature_details_from_antlr_actions.ids_to_feature_names))
            names.push_back(std::move(name));
    // Statements selecting a, b and then b, c give one query over a, b, c.
    names = distinct_names(names);
    // A request without any SELECT statement also ends here, before anything is fetched or output.
    if (names.empty())
        throw UserException("PREPARE-PREPARED-STATEMENT-NO-FEATURES", "No features to prepare stored procedure");

    auto query_attributes = std::make_shared<QueryAttributes>();
    query_attributes->set_clause("select", Value(feature_names_to_expr(names)));
    // The fetch rewrites its container in place: the request's base stays as
    // the later statements need it.
    LocalFeaturesPtr base = local_features_of_value(get_local_features_base());
    // Without a base, an empty container stands in, since clone() below needs an object.
    if (!base) base = std::make_shared<LocalFeatures>();

    FetchSqlQueryArgs args;
    args.query_attributes = query_attributes;
    args.local_features_specific = base->clone();
    args.language = LanguageEnum::OLVEX;
    args.reference = "prepared_statement";
    // Only the text is kept; the fetch's inputs and outputs are not added here, unlike in
    // select_one.
    add_output_data("code_snippet", Value(fetch_sql_query(args)->query));
}

}  // namespace velmora
