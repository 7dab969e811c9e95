/*
 * Holds the type renamings per dialect as an ordered list and derives from it a hash map for
 * lookup by name. Both are built once, on first use, and stay unchanged, so the references and
 * pointers handed out remain valid.
 */
#include "datamodel/type_mappings.hpp"

namespace velmora {

const std::vector<std::pair<LanguageEnum, TypeMappingEntries>>& type_mapping_tables() {
    static const std::vector<std::pair<LanguageEnum, TypeMappingEntries>> tables{
        {LanguageEnum::DUCKDB, {{"INT", "INTEGER"}}},
        {LanguageEnum::BIGQUERY,
         {{"TINYINT", "INT8"},
          {"SMALLINT", "INT16"},
          {"INT", "INT32"},
          {"BIGINT", "INT64"},
          {"FLOAT", "FLOAT32"},
          {"DOUBLE", "FLOAT64"},
          {"DECIMAL", "NUMERIC"},
          {"VARCHAR", "STRING"}}},
        {LanguageEnum::DATAFUSION_ARROW,
         {{"TINYINT", "Int8"},
          {"SMALLINT", "Int16"},
          {"INT", "Int32"},
          {"BIGINT", "Int64"},
          {"FLOAT", "Float32"},
          {"DOUBLE", "Float64"},
          {"VARCHAR", "Utf8"}}},
    };
    return tables;
}

const std::unordered_map<std::string, std::string>* type_mapping(LanguageEnum language) {
    static const auto maps = [] {
        std::unordered_map<int, std::unordered_map<std::string, std::string>> out;
        // Entries are copied from the ordered list, so a renaming is added there alone. A type
        // name absent from a dialect's map, such as BIGINT for DuckDB, has no entry to find.
        for (const auto& [lang, entries] : type_mapping_tables())
            out[static_cast<int>(lang)] = {entries.begin(), entries.end()};
        return out;
    }();
    auto it = maps.find(static_cast<int>(language));
    return it == maps.end() ? nullptr : &it->second;
}

}  // namespace velmora
