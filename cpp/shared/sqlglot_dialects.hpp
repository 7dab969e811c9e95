// The names under which the SQL translation library SQLGlot knows the
// engine's SQL dialects.
#pragma once

#include <string>

#include "shared/enums.hpp"

namespace velmora {

// "DuckDB", "Trino", "BigQuery", "Snowflake" or "DataFusion". Any other
// language raises ApplicationException "LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT".
std::string get_sqlglot_name(LanguageEnum language);

}  // namespace velmora
