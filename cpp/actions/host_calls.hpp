// Functions of the host's own modules that the statement actions call: the
// nested request entry and its response reader, the feature-list expansion,
// the request's DuckDB queries. They are looked up by module and name at
// each call, never kept, so a module that loads late (or is replaced in a
// test run) is the one that answers. The bindings install the lookup; with
// none installed (a C++ test program) a call is the ApplicationException
// "HOST-FUNCTION-UNAVAILABLE".
#pragma once

#include <functional>
#include <string>

#include "shared/value.hpp"

namespace velmora {

inline constexpr const char* kOrchestratorModule = "velmora._engine.components.orchestrator";
inline constexpr const char* kActionUtilsModule = "velmora._engine.components.actions.utils";

// Gives the callable `name` of the host module `module`. An error of the
// host that carries a code (UserException, ApplicationException) reaches the
// caller of the callable as the engine's exception of the same kind.
using HostFunctionLookup = std::function<Value(const std::string& module, const std::string& name)>;

// Replaces the lookup; returns the previous one.
HostFunctionLookup set_host_function_lookup(HostFunctionLookup lookup);

Value call_host_function(const std::string& module, const std::string& name, const ValueList& args,
                         const Dict& kwargs = Dict());

}  // namespace velmora
