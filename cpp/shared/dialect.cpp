#include "shared/dialect.hpp"

#include <array>

#include "shared/exceptions.hpp"

namespace velmora {

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

std::array<DialectProfile, 9> build_profiles() {
    const char dq = '"';
    // Rows, arrays and quoting of the languages that only the engine reads.
    auto plain = [&](LanguageEnum language, const char* sqlglot) {
        return DialectProfile{language, {}, ArraySyntax::Angle, "ROW<", '>', FieldNameQuoting::WhenNeeded, dq, sqlglot};
    };
    std::array<DialectProfile, 9> profiles{
        plain(LanguageEnum::OLVEX, nullptr),
        plain(LanguageEnum::SQL, nullptr),
        DialectProfile{LanguageEnum::DUCKDB, Names{{"INT", "INTEGER"}}, ArraySyntax::Suffix, "ROW(", ')',
                       FieldNameQuoting::Always, dq, "DuckDB"},
        DialectProfile{LanguageEnum::TRINO, {}, ArraySyntax::Parenthesis, "ROW(", ')', FieldNameQuoting::WhenNeeded,
                       dq, "Trino"},
        DialectProfile{LanguageEnum::BIGQUERY,
                       Names{{"TINYINT", "INT8"},
                             {"SMALLINT", "INT16"},
                             {"INT", "INT32"},
                             {"BIGINT", "INT64"},
                             {"FLOAT", "FLOAT32"},
                             {"DOUBLE", "FLOAT64"},
                             {"DECIMAL", "NUMERIC"},
                             {"VARCHAR", "STRING"}},
                       ArraySyntax::Angle, "STRUCT<", '>', FieldNameQuoting::WhenNeeded, '`', "BigQuery"},
        plain(LanguageEnum::SNOWFLAKE, "Snowflake"),
        DialectProfile{LanguageEnum::DATAFUSION, {}, ArraySyntax::Angle, "STRUCT<", '>', FieldNameQuoting::WhenNeeded,
                       dq, "DataFusion"},
        DialectProfile{LanguageEnum::DATAFUSION_ARROW,
                       Names{{"TINYINT", "Int8"},
                             {"SMALLINT", "Int16"},
                             {"INT", "Int32"},
                             {"BIGINT", "Int64"},
                             {"FLOAT", "Float32"},
                             {"DOUBLE", "Float64"},
                             {"VARCHAR", "Utf8"}},
                       ArraySyntax::List, "Struct(", ')', FieldNameQuoting::WhenNeeded, dq, nullptr},
        plain(LanguageEnum::QUERYPLAN, nullptr),
    };
    return profiles;
}

}  // namespace

std::string_view DialectProfile::type_name(std::string_view engine_name) const {
    for (const auto& [from, to] : type_names)
        if (from == engine_name) return to;
    return engine_name;
}

const DialectProfile& dialect_profile(LanguageEnum language) {
    static const auto profiles = build_profiles();
    const auto& profile = profiles.at(static_cast<size_t>(language));
    // The table is kept in the enumeration's order; a member added to one
    // and not the other must not silently take a neighbour's profile.
    if (profile.language != language) throw std::logic_error("dialect profiles out of enumeration order");
    return profile;
}

std::string get_data_type_string(std::string_view type_name, LanguageEnum language) {
    return std::string(dialect_profile(language).type_name(type_name));
}

std::string get_sqlglot_name(LanguageEnum language) {
    if (const char* name = dialect_profile(language).sqlglot_name) return name;
    throw ApplicationException("LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT",
                               "Language " + enum_value(language).as_enum().qualified() + " not supported by SQLGlot");
}

}  // namespace velmora
