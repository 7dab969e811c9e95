#include "actions/actions_init.hpp"

#include "actions/orchestrator.hpp"
#include "actions/statement_actions.hpp"
#include "shared/errors.hpp"
#include "translator/query/template_functions.hpp"

namespace velmora {

void initialize_actions() {
    install_statement_actions();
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
}

}  // namespace velmora
