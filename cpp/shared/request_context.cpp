#include "shared/request_context.hpp"

#include <memory>
#include <mutex>

#include "shared/deep_copy.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_container.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/local_features_services.hpp"
#include "shared/log.hpp"

namespace velmora {

const ContextVar cv_user_context("cv_user_context", ContextOwner::HOST);
const ContextVar cv_call_stack("cv_call_stack", ContextOwner::HOST, Value::list());
const ContextVar cv_output_data_stack("cv_output_data_stack", ContextOwner::ENGINE);
const ContextVar cv_local_function_registry("cv_local_function_registry", ContextOwner::HOST);
// The engine fills both maps, but a map the host binds stays the host's own
// object and the engine writes into it.
const ContextVar cv_output_data("cv_output_data", ContextOwner::HOST);
const ContextVar cv_local_features_bases("cv_local_features_bases", ContextOwner::HOST);
const ContextVar cv_debug_mode("cv_debug_mode", ContextOwner::HOST, Value(false));
const ContextVar cv_duckdb_connection("cv_duckdb_connection", ContextOwner::HOST);
const ContextVar cv_registry_sql_session("cv_registry_sql_session", ContextOwner::HOST);
const ContextVar cv_registry_store("cv_registry_store", ContextOwner::HOST);
const ContextVar cv_registry_lookups("cv_registry_lookups", ContextOwner::ENGINE);
const ContextVar cv_output_path("cv_output_path", ContextOwner::ENGINE);

// ------------------------------------------------------------ registry bindings

Value get_registry_sql_session() { return cv_registry_sql_session.get(); }
ContextBinding registry_sql_session_scope(Value session) { return ContextBinding(cv_registry_sql_session, std::move(session)); }
Value get_registry_store() { return cv_registry_store.get(); }
ContextBinding registry_store_scope(Value store) { return ContextBinding(cv_registry_store, std::move(store)); }

// ---------------------------------------------------------------------- identity

Value get_current_identity_from_context() { return cv_user_context.get(); }
Value get_user_context() { return get_current_identity_from_context(); }

Value get_current_identity_required() {
    Value identity = cv_user_context.get();
    if (identity.is_none()) throw ApplicationException("UNAUTHORIZED", "User context is required but not set");
    return identity;
}

// ----------------------------------------------------------------- output levels

namespace {

// The bound level stack; None when unset.
Value bound_stack() {
    Value stack = cv_output_data_stack.get();
    if (!stack.is_none() && !stack.is_list())
        throw TypeError("the output level stack must be a list, not " + stack.type_name());
    return stack;
}

}  // namespace

std::vector<std::string> output_level_names() {
    Value stack = bound_stack();
    std::vector<std::string> names;
    if (stack.is_none()) return names;
    for (const Value& name : stack.items()) {
        if (!name.is_text()) throw TypeError("an output level name must be a str, not " + name.type_name());
        names.push_back(name.as_str());
    }
    return names;
}

void set_output_data_stack(const Value& level_name) {
    if (!level_name.is_text()) throw TypeError("namespace must be a str, not " + level_name.type_name());
    Value stack = bound_stack();
    ValueList names = stack.is_none() ? ValueList{} : stack.items();
    names.push_back(level_name);
    cv_output_data_stack.assign(Value::list(std::move(names)));
}

Value get_output_data_stack() { return bound_stack(); }

void pop_output_data_stack() {
    Value stack = bound_stack();
    if (stack.is_none() || stack.items().empty()) return;
    ValueList names(stack.items().begin(), stack.items().end() - 1);
    cv_output_data_stack.assign(Value::list(std::move(names)));
}

std::string get_current_reference(const Value& reference_to_append) {
    if (!reference_to_append.is_none() && !reference_to_append.is_text())
        throw TypeError("reference_to_append must be a str or None, not " + reference_to_append.type_name());
    std::vector<std::string> names = output_level_names();
    if (!reference_to_append.is_none()) names.push_back(reference_to_append.as_str());
    return joined_reference(names);
}

std::string joined_reference(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) joined += '.';
        joined += names[i];
    }
    return joined;
}

RequestSwitches request_switches_of(std::string_view reference) {
    RequestSwitches switches;
    switches.unbound_features_allowed =
        reference == "show_create" || reference == "persistence_prepared_statement.select" ||
        reference == "default.persistence_prepared_statement.persistence_prepared_statement";
    switches.nondeterministic_functions_allowed =
        reference == "default.eval_const_rewrite" || reference == "default.meta_evaluation";
    return switches;
}

RequestSwitches current_request_switches() { return request_switches_of(get_current_reference()); }

// --------------------------------------------------------------- base containers

namespace {

// The bound map of base containers: the engine's own dict or a host map,
// null when unset.
HostContainer* host_bases(const Value& bases) { return host_container_of(bases, HostContainer::Shape::Map); }

Value bound_bases() {
    Value bases = cv_local_features_bases.get();
    if (!bases.is_none() && !bases.is_dict() && !host_bases(bases))
        throw TypeError("the base container map must be a dict, not " + bases.type_name());
    return bases;
}

bool bases_empty(const Value& bases) {
    if (bases.is_none()) return true;
    if (HostContainer* host = host_bases(bases)) return host->size() == 0;
    return bases.as_dict().empty();
}

}  // namespace

Value get_local_features_base() {
    std::string reference = get_current_reference();
    Value bases = bound_bases();
    if (HostContainer* host = host_bases(bases)) {
        Value stored;
        if (host->lookup(Value(reference), stored)) return stored;
    } else if (!bases.is_none()) {
        if (const Value* stored = bases.as_dict().get(Value(reference))) return *stored;
    }
    return new_local_features();
}

void set_local_features_base(const Value& local_features_base) {
    std::string reference = get_current_reference();
    Value bases = bound_bases();
    // An empty map may still be shared with the context it came from; the
    // first entry goes into a map of this context's own, bound first so
    // that a storage which keeps the map in the host's form holds it so.
    if (bases_empty(bases)) {
        bind_engine_map(cv_local_features_bases);
        bases = bound_bases();
    }
    // The map is changed in place: whoever holds it sees the new base.
    if (HostContainer* host = host_bases(bases)) host->store(Value(reference), local_features_base);
    else bases.as_dict().set(Value(reference), local_features_base);
}

namespace {

// The last map the engine bound to each of the two variables, held so that
// no other map can take its address.
const ContextVar cv_engine_output_map("cv_engine_output_map", ContextOwner::ENGINE);
const ContextVar cv_engine_bases_map("cv_engine_bases_map", ContextOwner::ENGINE);

const ContextVar& engine_map_of(const ContextVar& var) {
    return &var == &cv_output_data ? cv_engine_output_map : cv_engine_bases_map;
}

// The map itself, however the storage hands it out (a host map comes back in
// a new wrapper on each read).
const void* map_identity(const Value& map) {
    if (map.is_dict()) return map.dict_ptr().get();
    if (!map.is_object()) return nullptr;
    if (const auto* copyable = dynamic_cast<const DeepCopyable*>(map.as_object().get()))
        return copyable->memo_identity();
    return map.as_object().get();
}

}  // namespace

void bind_engine_map(const ContextVar& var) {
    var.assign(Value::dict());
    engine_map_of(var).assign(var.get());
}

void own_request_maps() {
    if (!output_level_names().empty()) return;
    for (const ContextVar* var : {&cv_output_data, &cv_local_features_bases}) {
        const Value map = var->get();
        if (map.is_none()) continue;
        const Value made = engine_map_of(*var).get();
        // A map the host bound is its own to share.
        if (!made.is_none() && map_identity(map) == map_identity(made)) bind_engine_map(*var);
    }
}

// ------------------------------------------------------------------------ reset

namespace {

std::mutex resolver_mutex;
SyntaxPolicyResetResolver& resolver() {
    static SyntaxPolicyResetResolver r;
    return r;
}

std::function<void()> resolve_syntax_policy_reset() {
    SyntaxPolicyResetResolver r;
    {
        std::lock_guard<std::mutex> lock(resolver_mutex);
        r = resolver();
    }
    // Without a strict-syntax layer there are no findings to drop.
    if (!r) return [] {};
    return r();
}

}  // namespace

SyntaxPolicyResetResolver set_syntax_policy_reset_resolver(SyntaxPolicyResetResolver r) {
    std::lock_guard<std::mutex> lock(resolver_mutex);
    std::swap(resolver(), r);
    return r;
}

namespace {

// Binds None, or the flag `flag`, unless the variable reads so already: most
// of these variables are never bound by a request, and a binding costs the
// host a new context map, where a read costs a lookup.
void assign_none(const ContextVar& var) {
    if (!var.get().is_none()) var.assign(Value());
}

void assign_flag(const ContextVar& var, bool flag) {
    const Value now = var.get();
    if (!now.is_bool() || now.as_bool() != flag) var.assign(Value(flag));
}

}  // namespace

void reset_context_state() {
    std::function<void()> reset_syntax_policy = resolve_syntax_policy_reset();
    assign_none(cv_local_function_registry);
    cv_user_context.assign(Value());
    cv_call_stack.assign(Value::list());
    bind_engine_map(cv_output_data);
    cv_output_data_stack.assign(Value::list());
    bind_engine_map(cv_local_features_bases);
    assign_flag(cv_debug_mode, false);
    assign_none(cv_registry_lookups);
    assign_none(cv_output_path);
    reset_syntax_policy();
    close_duckdb_connection();
}

void close_duckdb_connection() {
    Value connection = cv_duckdb_connection.get();
    if (connection.is_none()) return;  // nothing to close, and None already bound
    try {
        if (!connection.is_object())
            throw AttributeError("'" + connection.type_name() + "' object has no attribute 'close'");
        connection.as_object()->call_method("close", {}, Dict());
    } catch (...) {
        if (is_host_interrupt(std::current_exception())) throw;
        log(CONTEXT_STATE_LOGGER, LogLevel::DEBUG, "Failed to close DuckDB connection during context reset");
    }
    cv_duckdb_connection.assign(Value());
}

}  // namespace velmora
