// How each SQL dialect names the engine's type names, where it differs.
#pragma once

#include <string>
#include <unordered_map>

#include "shared/enums.hpp"

namespace velmora {

using TypeNameMap = std::unordered_map<std::string, std::string>;

// The dialect's renames of type names, or null for a dialect that keeps
// every name as it is.
const TypeNameMap* type_mapping(LanguageEnum language);

}  // namespace velmora
