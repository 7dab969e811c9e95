#include "parser/syntax_policy.hpp"

namespace velmora {

const ContextVar cv_syntax_policy("cv_syntax_policy", ContextOwner::ENGINE);

void reset_syntax_policy_collector() { cv_syntax_policy.set(Value()); }

}  // namespace velmora
