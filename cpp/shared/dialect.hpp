// What the engine knows of each target language, in one record per member of
// LanguageEnum: how it names the scalar types, how it writes arrays, rows,
// quoted names, text and the other literals, how its SQL text is lexed, and
// the name SQLGlot knows it by. The type serializer and the SQL writers read
// these records instead of switching on the language.
#pragma once

#include <cstdint>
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

// How a text is escaped between single quotes.
enum class StringEscape {
    DoubledQuote,  // 'it''s'; a backslash is an ordinary character
    Backslash,     // 'it\'s', 'a\\b', control characters as \n, \t, ...
};

// How a literal of each kind is written (the rules that differ by language;
// the literal writer holds the rest).
enum class IntervalForm {
    UnitList,  // INTERVAL '1 DAYS 30 MINUTES': the non-zero parts as number and unit
    DuckDB,    // INTERVAL '0 years 0 months 1 days 0:0:0.0'
    Trino,     // (INTERVAL 'y-m' YEAR TO MONTH + INTERVAL 'd h:m:s' DAY TO SECOND)
    BigQuery,  // (INTERVAL 1 DAY + INTERVAL '30.0' SECOND)
};
enum class JsonLiteralForm {
    Typed,      // JSON '...'
    ParseJson,  // PARSE_JSON('...'), line feeds and tabs as blanks
    Text,       // '...': the language has no JSON type
};
// How a text holding a NUL character is written, where the dialect's quoted
// text cannot hold one as it is (DuckDB's parser ends the text there).
enum class NulTextForm {
    AsEscaped,      // the string escape already writes it (\x00), or the language reads it
    Concatenation,  // ('a' || chr(0) || 'b')
    UnicodeEscape,  // U&'a\0000b'
};
enum class DecimalLiteralForm {
    Bare,         // the number itself
    CastDecimal,  // CAST(ROUND(v, s) AS DECIMAL(w, s))
    CastNumeric,  // CAST(ROUND(NUMERIC 'v', s) AS NUMERIC): a bare number with a point reads as a FLOAT64
    CastText,     // CAST('v' AS DECIMAL(w, s)): a bare number with a point reads as a double
};
struct LiteralForms {
    const char* array_open = "ARRAY[";  // an array literal is array_open, items, "]"
    const char* row_open = "ROW(";      // a row literal is row_open, fields, ")"
    // Numbers of a type other than BIGINT as INTEGER '7', DOUBLE '1.5'; bare otherwise.
    bool typed_numbers = true;
    DecimalLiteralForm decimal = DecimalLiteralForm::CastDecimal;
    IntervalForm interval = IntervalForm::UnitList;
    JsonLiteralForm json = JsonLiteralForm::Typed;
    NulTextForm nul_text = NulTextForm::AsEscaped;
    // Type, feature and field literals in the query language's own notation
    // (TYPE '...', FEATURE '...'); bare type text and identifiers otherwise.
    bool source_notation = false;
};

// The lexical rules that decide where a quoted text or a comment of the
// language's SQL starts and ends. The SQL layout and the reference scanner
// never look inside those.
struct SqlLexicon {
    bool nested_comments = true;       // /* a /* b */ c */ is one comment
    bool dollar_quotes = true;         // $$...$$ and $tag$...$tag$
    bool escape_string_prefix = true;  // E'...' reads backslash escapes
    bool backslash_escapes = false;    // every quoted text reads backslash escapes
    bool triple_quotes = false;        // '''...''' and """..."""
    bool hash_comments = false;        // # starts a line comment
    bool comment_ends_at_cr = true;    // a line comment ends at a carriage return as at a line feed
    bool dollar_tag_digit_first = false;  // $1$...$1$ is a quoted text
    bool operator==(const SqlLexicon&) const = default;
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
    StringEscape string_escape = StringEscape::DoubledQuote;
    LiteralForms literals{};
    SqlLexicon lexicon{};

    // The dialect's name of an engine scalar type name.
    std::string_view type_name(std::string_view engine_name) const;
    bool renames_types() const { return !type_names.empty(); }
    // The dialect's name of a decimal of that width and scale. BigQuery's
    // NUMERIC holds at most 9 digits after the point and 29 before it; a
    // wider decimal is its BIGNUMERIC.
    std::string_view decimal_name(int64_t width, int64_t scale) const;

    // What a dot in a name becomes, where a quoted name may not hold one
    // (BigQuery reads `a.b` as a path); null where it may.
    const char* identifier_dot = nullptr;

    // The name as one quoted identifier: between double quotes with a double
    // quote doubled, or between backticks with a backtick or backslash
    // escaped by a backslash. Any text is taken whole; dots are replaced
    // where identifier_dot says.
    std::string quote_identifier(std::string_view name) const;
    // The text escaped to stand between single quotes in a string literal
    // (without the quotes).
    std::string escape_string(std::string_view text) const;
    // The text as a string literal, quotes included: a quoted text, or where
    // the text holds a NUL character that a quoted text cannot hold, the
    // expression `literals.nul_text` names, which reads back the same text.
    std::string quote_string(std::string_view text) const;
    // Whether quote_string writes the text as one quoted text, which may
    // follow a type name (DATE '...').
    bool quotes_plainly(std::string_view text) const;
};

const DialectProfile& dialect_profile(LanguageEnum language);

// The dialect's name of a scalar type (the template global
// get_data_type_string).
std::string get_data_type_string(std::string_view type_name, LanguageEnum language);

// "DuckDB", "Trino", "BigQuery", "Snowflake" or "DataFusion". Any other
// language raises ApplicationException "LANGUAGE-NOT-SUPPORTED-BY-SQLGLOT".
std::string get_sqlglot_name(LanguageEnum language);

// True when `name`, in any case, is a reserved word of one of the SQL
// dialects the engine writes (DuckDB, Trino, BigQuery): such a name has the
// shape of a plain identifier but must be quoted to be read as one.
bool is_sql_reserved_word(std::string_view name);

}  // namespace velmora
