// The state of the running request: who calls, what the host lends for the
// request (registry store and session, DuckDB connection), the open output
// levels, the output data, the base feature containers and the debug flag.
// Every piece is a context variable, so concurrent requests never see each
// other's state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/context_var.hpp"

namespace velmora {

// The caller's identity (a host object).
extern const ContextVar cv_user_context;
// The host's call stack; one shared empty list until a context binds its own.
extern const ContextVar cv_call_stack;
// Names of the open output levels, outermost first. Never changed in place.
extern const ContextVar cv_output_data_stack;
extern const ContextVar cv_local_function_registry;
extern const ContextVar cv_output_data;
// Reference -> base feature container.
extern const ContextVar cv_local_features_bases;
extern const ContextVar cv_debug_mode;
extern const ContextVar cv_duckdb_connection;
extern const ContextVar cv_registry_sql_session;
extern const ContextVar cv_registry_store;
// What the registry lookup has fetched from the bound store during the
// request (an object of the registry area); dropped by the reset.
extern const ContextVar cv_registry_lookups;
// The maps the current namespace's outputs were last added through (an
// object of the output data); dropped by the reset.
extern const ContextVar cv_output_path;

// The name of the module whose logger writes this state's records.
inline constexpr const char* CONTEXT_STATE_LOGGER = "velmora._engine.shared.context_state";

// Registry bindings lent by the host for the duration of a scope.
Value get_registry_sql_session();
ContextBinding registry_sql_session_scope(Value session);
Value get_registry_store();
ContextBinding registry_store_scope(Value store);

// Identity.
Value get_current_identity_from_context();
Value get_user_context();
// Throws ApplicationException "UNAUTHORIZED" when no identity is bound.
Value get_current_identity_required();

// Output levels and the current reference.
void set_output_data_stack(const Value& level_name);
// The bound list of level names, or None when unset.
Value get_output_data_stack();
void pop_output_data_stack();
// The level names, plus `reference_to_append` when it is a text, joined with ".".
std::string get_current_reference(const Value& reference_to_append = Value());
// The open level names (an unset stack counts as empty).
std::vector<std::string> output_level_names();
// Level names joined into a reference ("a.b.c").
std::string joined_reference(const std::vector<std::string>& names);

// What the request of the current output level may do beyond a plain query.
// The engine's own nested requests are told apart by the reference they run
// under, and this is the one place that reads the switches from it: the
// stages ask for the switch, never for the reference's text.
struct RequestSwitches {
    // Writing the SQL of a graph whose final features are still to be bound
    // (INPUT, VARIANT, MACRO): SHOW CREATE and the persisted prepared
    // statement write SQL that is not run as it stands.
    bool unbound_features_allowed = false;
    // Calling the non-repeatable functions (CURRENT_TIMESTAMP, RANDOM,
    // SHUFFLE): only the evaluation of constants runs them.
    bool nondeterministic_functions_allowed = false;
};
RequestSwitches request_switches_of(std::string_view reference);
RequestSwitches current_request_switches();

// Base feature containers, kept per reference.
Value get_local_features_base();
void set_local_features_base(const Value& local_features_base);

// Binds a new empty map of the engine's own to `var` (the output data or the
// base containers), remembered as the engine's.
void bind_engine_map(const ContextVar& var);
// Called as a request starts: a request that no other request runs gets
// output data and base containers of its own, unless the host bound maps of
// its own for them. A map the engine made for an earlier call (a reset, a
// request or a build run outside any request) is otherwise inherited by every
// context copied from that one, an asynchronous task's included, and each
// request would read the others' outputs, memoised nested queries among them,
// and answer with them.
void own_request_maps();

// Resolves, at each reset, the operation that drops the strict-syntax
// collector. The parser layer installs its own at start-up and the host one
// that looks it up in its module; with none, a reset drops nothing there.
// Returns the resolver it replaces.
using SyntaxPolicyResetResolver = std::function<std::function<void()>()>;
SyntaxPolicyResetResolver set_syntax_policy_reset_resolver(SyntaxPolicyResetResolver resolver);

// Returns the calling context to its starting state. The registry bindings
// stay: the scopes that made them restore them.
void reset_context_state();
// Closes and unbinds the context's DuckDB connection; a failing close is
// logged and absorbed.
void close_duckdb_connection();

}  // namespace velmora
