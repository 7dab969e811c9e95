// How names and texts reach the SQL of a dialect. Every feature and field
// name goes into generated SQL through `wi` (or, as a value, through
// `olvex_identifier_to_flexible_sql`), and every text that stands between
// single quotes through `sql_literal_string`: none is written raw, so a name
// or text holding a dot, slash, colon, @, #, quote or line break stays one
// name or one text.
#pragma once

#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// The identifier of `name` in the dialect: one quoted identifier holding the
// whole name ("VL.sales.amount" in double quotes, or backticks on BigQuery),
// so that a plain name gives the same text as writing it between the
// dialect's quotes. With `hashed`, the identifier of "HASHED_" followed by the
// name's alphanum_hash: a short name that differs from every written name,
// under which nested queries carry columns through.
std::string sql_identifier(std::string_view name, LanguageEnum language, bool hashed = false);

// Whether a name is a plain identifier (letters, digits and underscores, not
// led by a digit), which the writers that print plain names bare may write
// without quotes.
bool is_bare_identifier(std::string_view name);

// A bare identifier that the language reads as a name: not one of its
// reserved words (FROM, ORDER).
bool is_plain_identifier(std::string_view name, LanguageEnum language);

// The name bare when it is a plain identifier, else sql_identifier's text.
std::string identifier_when_needed(std::string_view name, LanguageEnum language);

// The identifier by which a query that embeds the SELECT text `query` as a
// derived table reads its output column `name`. DataFusion folds an unquoted
// name to lower case and then matches names exactly, so the column that the
// inner query writes as AS K is named k there: when the top SELECT list of
// `query` shows exactly one column whose name equals `name` but for case,
// and none that equals it exactly, that column's own name is read. In every
// other case (another dialect, a list it cannot read, such as one with a
// star, no match or several) the answer is sql_identifier(name).
std::string bound_column_identifier(std::string_view query, std::string_view name, LanguageEnum language);

// The identifier writer `wi` of a dialect as a callable for templates and the
// host:
//   wi(name)                      the identifier of the name
//   wi(prefix, name)              the identifier of prefix + name (a derived
//                                 table named after a source)
//   wi(..., wrapper_function=f)   f applied to the identifier text ("x." + it
//                                 reads a field of the row x)
//   wi(..., hashed=True)          the hashed identifier
//   wi(..., when_needed=True)     the name bare when it is a plain identifier
//                                 (identifier_when_needed), for the writers
//                                 whose plain names stay as they were written
// A name is a text, or an expression that names one (an identifier, or a
// feature or field literal). A second positional argument that is callable is
// taken as the wrapper.
Value wi_sql_factory(LanguageEnum language);

// A feature or field name used as a value: the identifier of the name in an
// SQL dialect; in the query language's own notation (OLVEX), the name escaped
// to stand between the single quotes of FEATURE '...' or FIELD '...'.
std::string olvex_identifier_to_flexible_sql(std::string_view name, LanguageEnum language);

// The text form of `text` (a text unchanged, another value as it prints)
// escaped for a string literal of the dialect, without the quotes.
std::string sql_literal_string(const Value& text, LanguageEnum language);

// A value of a static-data row as the content of a string literal of the
// dialect: texts unchanged, numbers in their text form, booleans as true and
// false, lists and maps as the engine's JSON text, any other value (a date or
// timestamp) as it prints; escaped as sql_literal_string escapes.
std::string sanitize_static_data_in_query(const Value& value, LanguageEnum language);

// The callables that templates receive as `indent` (text, depth) and
// `sanitize` (value, language), for the writers that render from C++.
Value indent_function();
Value sanitize_function();

}  // namespace velmora
