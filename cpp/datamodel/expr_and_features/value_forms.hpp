// Readings of literal values that several steps share: interval values and
// the standard form of identifiers.
#pragma once

#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

// An interval value as a list of whole numbers aligned with YEARS, MONTHS,
// DAYS, HOURS, MINUTES, SECONDS, MILLISECONDS, MICROSECONDS, NANOSECONDS.
// Takes the stored form (a list or tuple, returned as a new list) or a text
// of number-unit pairs ("1 DAY 30 MINUTES", nine numbers back). Another text
// is the ApplicationException "INVALID-INTERVAL"; another kind a TypeError.
Value deserialize_interval(const Value& interval);

// The form in which identifiers compare: surrounding blanks and one
// enclosing pair of double quotes or backticks removed, upper-cased.
std::string standardize_identifier(std::string_view identifier);

}  // namespace velmora
