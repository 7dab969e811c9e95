// What the engine knows of each target language, in one record per member of
// LanguageEnum: how it names the scalar types, how it writes arrays, rows and
// quoted names, and the name SQLGlot knows it by. The type serializer and the
// SQL writers read these records instead of switching on the language.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/enums.hpp"

namespace velmora {

// How an array type is written around its element type.
enum class ArraySyntax {
    Angle,        // ARRAY<T>
    Suffix,       // T[]
    Parenthesis,  // ARRAY(T)
    List,         // List(T)
};

// How a row field name is written.
enum class FieldNameQuoting {
    Always,     // always in double quotes
    WhenNeeded, // bare when a plain lower-case identifier, else quoted
};

struct DialectProfile {
    LanguageEnum language;
    // Engine scalar type name -> the dialect's name, in table order. Names
    // not listed are written unchanged.
    std::vector<std::pair<std::string, std::string>> type_names;
    ArraySyntax array_syntax;
    const char* row_open;   // "ROW<", "ROW(", "STRUCT<", "Struct("
    char row_close;         // '>' or ')'
    FieldNameQuoting field_name_quoting;
    char identifier_quote;  // '"' or '`'
    const char* sqlglot_name;  // null for languages SQLGlot does not know

    // The dialect's name of an engine scalar type name.
    std::string_view type_name(std::string_view engine_name) const;
    bool renames_types() const { return !type_names.empty(); }
};

const DialectProfile& dialect_profile(LanguageEnum language);

// The dialect's name of a scalar type (the template global
// get_data_type_string).
std::string get_data_type_string(std::string_view type_name, LanguageEnum language);

// "DuckDB", "Trino", "BigQuery", "Snowflake" or "DataFusion". Any other
// language raises ApplicationException "LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT".
std::string get_sqlglot_name(LanguageEnum language);

}  // namespace velmora
