#include "datamodel/type_mappings.hpp"

namespace velmora {

const TypeNameMap* type_mapping(LanguageEnum language) {
    static const TypeNameMap duckdb{{"INT", "INTEGER"}};
    static const TypeNameMap bigquery{
        {"TINYINT", "INT8"},     {"SMALLINT", "INT16"}, {"INT", "INT32"},       {"BIGINT", "INT64"},
        {"FLOAT", "FLOAT32"},    {"DOUBLE", "FLOAT64"}, {"DECIMAL", "NUMERIC"}, {"VARCHAR", "STRING"},
    };
    static const TypeNameMap datafusion_arrow{
        {"TINYINT", "Int8"},  {"SMALLINT", "Int16"}, {"INT", "Int32"},    {"BIGINT", "Int64"},
        {"FLOAT", "Float32"}, {"DOUBLE", "Float64"}, {"VARCHAR", "Utf8"},
    };
    switch (language) {
        case LanguageEnum::DUCKDB: return &duckdb;
        case LanguageEnum::BIGQUERY: return &bigquery;
        case LanguageEnum::DATAFUSION_ARROW: return &datafusion_arrow;
        default: return nullptr;
    }
}

}  // namespace velmora
