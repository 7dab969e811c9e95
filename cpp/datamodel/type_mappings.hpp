// How each SQL dialect renames the engine's scalar type names (INT is
// INTEGER on DuckDB, INT64 on BigQuery). Dialects without a table keep every
// name unchanged.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/enums.hpp"

namespace velmora {

// The dialect's renaming table, or null for a dialect without one.
const std::unordered_map<std::string, std::string>* type_mapping(LanguageEnum language);

// Every table with its entries, dialects and entries in table order.
using TypeMappingEntries = std::vector<std::pair<std::string, std::string>>;
const std::vector<std::pair<LanguageEnum, TypeMappingEntries>>& type_mapping_tables();

}  // namespace velmora
