// The request's strict-syntax collector: the findings that strict syntax
// gathers while one request is parsed.
#pragma once

#include "shared/context_var.hpp"

namespace velmora {

extern const ContextVar cv_syntax_policy;

// Drops the calling context's collector.
void reset_syntax_policy_collector();

}  // namespace velmora
