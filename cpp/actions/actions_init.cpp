#include "actions/actions_init.hpp"

#include "actions/action_seams.hpp"
#include "actions/feature_names.hpp"
#include "actions/feature_statements.hpp"
#include "actions/host_calls.hpp"
#include "actions/orchestrator.hpp"
#include "actions/statement_actions.hpp"
#include "meta/meta_host.hpp"
#include "registry/store.hpp"
#include "shared/errors.hpp"
#include "shared/host_interrupt.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/query/transform_u.hpp"

namespace velmora {

namespace {

// The nested requests of the metaprogramming step: they do not run the step
// again, each has a level of its own (a level keeps the outputs written
// first), and a failure keeps the places the nested error gave in the nested
// query, which the step takes back to the user's text.
Value meta_nested_request(const std::string& query, const std::string& name) {
    const std::string reference = unused_nested_reference(name);
    QueryRequest request;
    request.query = query;
    request.language = LanguageEnum::DUCKDB;
    request.reference = reference;
    request.metaprogramming = false;
    try {
        return query_vl_helper(request);
    } catch (const EngineException& error) {
        const UserException failure = nested_query_failure(Value(reference), Value(query), error_text(error));
        throw UserException(failure.code(), failure.message(), error.location());
    } catch (const std::exception& error) {
        if (is_host_interrupt(std::current_exception())) throw;
        throw nested_query_failure(Value(reference), Value(query), error_text(error));
    }
}

void install_meta_services() {
    MetaHost host;
    host.nested_request = meta_nested_request;
    host.response_details = [](const Value& response) { return get_details_from_response(response); };
    host.query_duckdb = [](const std::string& sql) {
        return call_host_function(kActionUtilsModule, "query_duckdb_values", {Value(sql)});
    };
    host.feature_names_from_query = [](const std::string& query) { return feature_names_from_query(query, false); };
    // A read of the registry through the request's session, which a read
    // snapshot still to be opened must cover.
    host.keyset_records = [](const Value& session) {
        open_pending_read_snapshot();
        return call_host_function(META_MODULE, "keyset_records", {session});
    };
    install_meta_host(host);
}

}  // namespace

void initialize_actions() {
    install_meta_services();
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
