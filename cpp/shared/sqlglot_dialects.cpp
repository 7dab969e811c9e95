/*
 * One switch turns a language into the dialect name SQLGlot expects and throws for a language that
 * has none.
 */
#include "shared/sqlglot_dialects.hpp"

#include "shared/exceptions.hpp"

namespace velmora {

std::string get_sqlglot_name(LanguageEnum language) {
    switch (language) {
        case LanguageEnum::DUCKDB: return "DuckDB";
        case LanguageEnum::TRINO: return "Trino";
        case LanguageEnum::BIGQUERY: return "BigQuery";
        case LanguageEnum::SNOWFLAKE: return "Snowflake";
        case LanguageEnum::DATAFUSION: return "DataFusion";
        // Naming these cases instead of using a default lets a compiler warn here about a new
        // enumerator; each break leads to the throw.
        case LanguageEnum::OLVEX:
        case LanguageEnum::SQL:
        case LanguageEnum::DATAFUSION_ARROW:
        case LanguageEnum::QUERYPLAN: break;
    }
    throw ApplicationException("LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT",
                               "Language " + enum_value(language).as_enum().qualified() + " not supported by SQLGlot");
}

}  // namespace velmora
