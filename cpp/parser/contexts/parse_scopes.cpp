/*
 * Builds the fallback strategy on the first call and returns that same object afterwards.
 */
#include "parser/contexts/parse_scopes.hpp"

namespace velmora {

const std::shared_ptr<const ParseScopes>& default_parse_scopes() {
    static const std::shared_ptr<const ParseScopes> shared = std::make_shared<PythonContexts>();
    return shared;
}

}  // namespace velmora
