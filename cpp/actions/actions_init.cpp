#include "actions/actions_init.hpp"

#include "actions/action_seams.hpp"
#include "actions/feature_statements.hpp"
#include "actions/orchestrator.hpp"
#include "actions/statement_actions.hpp"
#include "shared/errors.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/query/transform_u.hpp"

namespace velmora {

void initialize_actions() {
    install_statement_actions();
    ActionSeams seams;
    seams.feature_statements = [](const ActionCall& call) {
        feature_statements(call.actions, call.global_properties, call.is_explain, call.language, call.feature_details);
    };
    install_action_seams(seams);
    install_nested_query_runner([](const std::string& query, LanguageEnum language, bool debug_mode,
                                   const std::string& reference) {
        QueryRequest request;
        request.query = query;
        request.language = language;
        request.debug_mode = debug_mode;
        request.reference = reference;
        const Value sql = lookup_item(get_details_from_response(safe_query_vl_helper(request)), Value("query_sql"));
        if (!sql.is_str()) throw TypeError("the nested query gave no query_sql but " + sql.type_name());
        return sql.as_str();
    });
    install_nested_request_runner([](const NestedRequest& nested) {
        QueryRequest request;
        request.query = nested.query;
        request.language = nested.language;
        request.debug_mode = nested.debug_mode;
        request.reference = nested.reference;
        request.options = nested.options;
        request.transform_funcs = nested.transform_funcs;
        return get_details_from_response(safe_query_vl_helper(request));
    });
}

}  // namespace velmora
