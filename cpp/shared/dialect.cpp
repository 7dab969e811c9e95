#include "shared/dialect.hpp"

#include <algorithm>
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
        // Trino's single-precision type is REAL: it has no type named FLOAT.
        DialectProfile{LanguageEnum::TRINO, Names{{"FLOAT", "REAL"}}, ArraySyntax::Parenthesis, "ROW(", ')',
                       FieldNameQuoting::WhenNeeded, dq, "Trino"},
        // BigQuery has one integer type and one floating-point type: INT8,
        // INT16, INT32 and FLOAT32 are no type names there.
        DialectProfile{LanguageEnum::BIGQUERY,
                       Names{{"TINYINT", "INT64"},
                             {"SMALLINT", "INT64"},
                             {"INT", "INT64"},
                             {"BIGINT", "INT64"},
                             {"FLOAT", "FLOAT64"},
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
    auto& olvex = profiles[static_cast<size_t>(LanguageEnum::OLVEX)];
    olvex.literals.decimal = DecimalLiteralForm::Bare;
    olvex.literals.source_notation = true;

    profiles[static_cast<size_t>(LanguageEnum::DUCKDB)].literals.interval = IntervalForm::DuckDB;
    profiles[static_cast<size_t>(LanguageEnum::DUCKDB)].literals.nul_text = NulTextForm::Concatenation;

    auto& trino = profiles[static_cast<size_t>(LanguageEnum::TRINO)];
    trino.literals.interval = IntervalForm::Trino;
    trino.literals.nul_text = NulTextForm::UnicodeEscape;
    trino.lexicon = SqlLexicon{.nested_comments = false, .dollar_quotes = false, .escape_string_prefix = false};

    auto& bigquery = profiles[static_cast<size_t>(LanguageEnum::BIGQUERY)];
    bigquery.string_escape = StringEscape::Backslash;
    // BigQuery names hold no dots: the engine writes them as two underscores.
    bigquery.identifier_dot = "__";
    bigquery.literals = LiteralForms{.array_open = "[",
                                     .row_open = "STRUCT(",
                                     .typed_numbers = false,
                                     .decimal = DecimalLiteralForm::CastNumeric,
                                     .interval = IntervalForm::BigQuery,
                                     .json = JsonLiteralForm::ParseJson};
    bigquery.lexicon = SqlLexicon{.nested_comments = false,
                                  .dollar_quotes = false,
                                  .escape_string_prefix = false,
                                  .backslash_escapes = true,
                                  .triple_quotes = true,
                                  .hash_comments = true};

    auto& snowflake = profiles[static_cast<size_t>(LanguageEnum::SNOWFLAKE)];
    snowflake.string_escape = StringEscape::Backslash;
    snowflake.lexicon = SqlLexicon{.nested_comments = false, .escape_string_prefix = false, .backslash_escapes = true};

    // DataFusion reads JSON as text: it has no JSON type. It reads a number
    // with a point as a double, so a decimal is cast from its text, which
    // keeps every digit and rounds to the scale as ROUND does.
    auto& datafusion = profiles[static_cast<size_t>(LanguageEnum::DATAFUSION)];
    datafusion.literals.json = JsonLiteralForm::Text;
    datafusion.literals.decimal = DecimalLiteralForm::CastText;
    // DataFusion reads a NUL inside a quoted text, but a query text holding
    // one does not survive every client, log or terminal on its way.
    datafusion.literals.nul_text = NulTextForm::Concatenation;
    // DataFusion ends a line comment at a line feed only, and its dollar
    // quote tags may start with a digit.
    datafusion.lexicon.comment_ends_at_cr = false;
    datafusion.lexicon.dollar_tag_digit_first = true;
    return profiles;
}

// Backslash escapes as BigQuery and Snowflake read them in quoted texts and
// quoted names.
void append_backslash_escaped(std::string& out, std::string_view text, char quote) {
    static const char* hex = "0123456789abcdef";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c == quote) {
                    out += '\\';
                    out += c;
                } else if (u < 0x20 || u == 0x7f) {
                    out += "\\x";
                    out += hex[u >> 4];
                    out += hex[u & 0xf];
                } else {
                    out += c;
                }
        }
    }
}

void append_doubled(std::string& out, std::string_view text, char quote) {
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
}

}  // namespace

std::string_view DialectProfile::type_name(std::string_view engine_name) const {
    for (const auto& [from, to] : type_names)
        if (from == engine_name) return to;
    return engine_name;
}

std::string_view DialectProfile::decimal_name(int64_t width, int64_t scale) const {
    if (language == LanguageEnum::BIGQUERY && (scale > 9 || width - scale > 29)) return "BIGNUMERIC";
    return type_name("DECIMAL");
}

std::string DialectProfile::quote_identifier(std::string_view name) const {
    std::string replaced;
    if (identifier_dot && name.find('.') != std::string_view::npos) {
        for (char c : name) {
            if (c == '.') replaced += identifier_dot;
            else replaced += c;
        }
        name = replaced;
    }
    std::string out;
    out.reserve(name.size() + 2);
    out += identifier_quote;
    if (identifier_quote == '`') append_backslash_escaped(out, name, '`');
    else append_doubled(out, name, identifier_quote);
    out += identifier_quote;
    return out;
}

std::string DialectProfile::escape_string(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    if (string_escape == StringEscape::Backslash) append_backslash_escaped(out, text, '\'');
    else append_doubled(out, text, '\'');
    return out;
}

bool DialectProfile::quotes_plainly(std::string_view text) const {
    return literals.nul_text == NulTextForm::AsEscaped || text.find('\0') == std::string_view::npos;
}

std::string DialectProfile::quote_string(std::string_view text) const {
    if (quotes_plainly(text)) return "'" + escape_string(text) + "'";
    std::string out;
    if (literals.nul_text == NulTextForm::UnicodeEscape) {
        // The backslash starts an escape in a Unicode text: it is written
        // as one, like the NUL.
        out = "U&'";
        for (char c : text) {
            if (c == '\0') out += "\\0000";
            else if (c == '\\') out += "\\\\";
            else if (c == '\'') out += "''";
            else out += c;
        }
        return out + "'";
    }
    // The runs between NUL characters as quoted texts, each NUL as chr(0).
    size_t pieces = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nul = std::min(text.find('\0', start), text.size());
        if (nul > start) {
            out += pieces++ ? " || '" : "'";
            out += escape_string(text.substr(start, nul - start));
            out += '\'';
        }
        if (nul == text.size()) break;
        out += pieces++ ? " || chr(0)" : "chr(0)";
        start = nul + 1;
    }
    return pieces > 1 ? "(" + out + ")" : out;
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

namespace {

// The reserved words of DuckDB (duckdb_keywords()), Trino and BigQuery, in
// lower case and sorted. One list serves every dialect: quoting a word that
// only another dialect reserves changes nothing the query does.
constexpr std::array kSqlReservedWords = {
    "all", "alter", "analyse", "analyze", "and", "any", "array", "as", "asc", "assert_rows_modified", "asymmetric",
    "at", "between", "both", "by", "case", "cast", "check", "collate", "column", "constraint", "contains", "create",
    "cross", "cube", "current", "current_date", "current_path", "current_role", "current_time", "current_timestamp",
    "current_user", "deallocate", "default", "deferrable", "define", "delete", "desc", "describe", "distinct", "do",
    "drop", "else", "end", "enum", "escape", "except", "exclude", "execute", "exists", "extract", "false", "fetch",
    "following", "for", "foreign", "from", "full", "group", "grouping", "groups", "hash", "having", "if", "ignore",
    "in", "initially", "inner", "insert", "intersect", "interval", "into", "is", "join", "json_array", "json_exists",
    "json_object", "json_query", "json_table", "json_value", "lambda", "lateral", "leading", "left", "like", "limit",
    "listagg", "localtime", "localtimestamp", "lookup", "merge", "natural", "new", "no", "normalize", "not", "null",
    "nulls", "of", "offset", "on", "only", "or", "order", "outer", "over", "partition", "pivot", "pivot_longer",
    "pivot_wider", "placing", "preceding", "prepare", "primary", "proto", "qualify", "range", "recursive",
    "references", "respect", "returning", "right", "rollup", "rows", "select", "set", "show", "skip", "some",
    "struct", "summarize", "symmetric", "table", "tablesample", "then", "to", "trailing", "treat", "trim", "true",
    "uescape", "unbounded", "union", "unique", "unnest", "unpivot", "using", "values", "variadic", "when", "where",
    "window", "with", "within",
};

}  // namespace

bool is_sql_reserved_word(std::string_view name) {
    constexpr size_t kLongest = 32;
    if (name.empty() || name.size() > kLongest) return false;
    char lower[kLongest];
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower, name.size());
    return std::binary_search(kSqlReservedWords.begin(), kSqlReservedWords.end(), key,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

}  // namespace velmora
