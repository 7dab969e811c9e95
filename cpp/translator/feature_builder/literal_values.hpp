// The values of literals: the data type of each literal kind the parser
// reports (the grammar's literal classes and the type keywords of typed
// literals), and the conversion of a literal's raw value into a value of that
// type.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// The literal kinds and their data types, in their fixed order (34 entries).
const std::vector<std::pair<std::string, DataTypeEnum>>& literal_equivalents();
std::optional<DataTypeEnum> literal_equivalent(std::string_view kind);
// The table as the host prints it, kinds to members.
Value literal_equivalents_value();

// BIGINT: an integer (a text in base 10, kept exactly beyond 64 bits as a
// BigInteger); DOUBLE: a float; VARCHAR: the text form; BOOLEAN: strictly
// true or false; INTERVAL: the nine counts of parse_interval_string
// ("INVALID-INTERVAL-LITERAL" when it reads none); TYPE: a Type unchanged, a
// text read as a type (announced on standard output), anything else
// "INVALID-VALUE-FOR-LITERAL-TYPE". Every other type keeps the value as it is.
Value get_value_with_the_right_type(const Value& value, DataTypeEnum type);

// A bool unchanged; a text true or false in any letter case; any other text
// is the UserException "INVALID-BOOLEAN-LITERAL". Other values: TypeError.
bool is_strict_true_false(const Value& value);

// The counts of YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, MILLISECOND,
// MICROSECOND and NANOSECOND that a text of number-unit pairs separated by
// single blanks names ("2 hours 30 minutes"), units in any letter case,
// singular or plural, each at most once; all zeros for a blank text; none for
// any other text.
std::optional<Value> parse_interval_string(std::string_view interval_string);

}  // namespace velmora
