// Every literal value that reaches generated SQL, and every literal printed
// back as query-language text, is written here, for one dialect at a time:
// numbers, texts, dates, timestamps, intervals, JSON, arrays and rows of
// literals, type names, feature and field names used as values.
//
// Texts, dates, timestamps, JSON, type texts and names are escaped for the
// dialect's quotes; numbers written bare must read as numbers. What differs
// by dialect comes from its profile (shared/dialect.hpp).
#pragma once

#include <string>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// How many arrays and rows a literal may nest; deeper ones are refused with
// ApplicationException "DISPLAY-LITERAL-TOKEN-TOO-DEEP".
constexpr int kMaxLiteralNesting = 1000;

// The text of the literal `node` in `language`. A value that is no
// expression is written in its text form; the empty expression is NULL.
// Errors (ApplicationException, message "node=" + the node's repr + ...):
// "DISPLAY-LITERAL-TOKEN-NOT-LITERAL" for an expression that is no literal,
// "DISPLAY-LITERAL-TOKEN-NOT-SCALAR-LITERAL" for a type that is neither an
// array, a row nor a known scalar, "DISPLAY-LITERAL-TOKEN-NOT-BOOLEAN-LITERAL"
// for a BOOLEAN whose value is neither a text nor a boolean,
// "DISPLAY-LITERAL-TOKEN-NOT-NUMERIC-LITERAL" for a number to be written bare
// whose value does not read as a finite number, and
// "DISPLAY-LITERAL-TOKEN-NO-SQL-FORM" for a scalar kind that has no literal
// form, in an SQL dialect (the query language and the plan display show a
// -->LITERAL(...)<-- marker instead). Values of the wrong shape are
// TypeErrors.
std::string display_literal_token(const Value& node, LanguageEnum language);

// A double in the query language's notation: 1.5e0, 100e0, 1e-05,
// 'NaN'::DOUBLE. A value that does not convert to a double (a text that is no
// number) comes back in its text form.
std::string format_double_olvex(const Value& value);

}  // namespace velmora
