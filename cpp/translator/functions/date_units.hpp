// The units that the unit argument of a date entry (DATE_TRUNC, DATE_ADD,
// DATE_DIFF, EXTRACT_FROM_DATE) may name, per dialect, and what each
// dialect's template writes for them.
//
// A unit reaches the SQL as a keyword or inside a quoted string, so it must
// never be the user's text: type inference refuses a call whose unit is not
// a text literal naming one of these units (in any letter case), and the
// templates write the table's own text, looked up by the unit's lower-case
// name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/enums.hpp"

namespace velmora::catalogue {

struct DateUnit {
    std::string_view name;     // lower case, as documented: "day"
    std::string_view written;  // what the dialect's template writes for it
};

// Whether `function` takes a unit argument named "unit".
bool takes_date_unit(std::string_view function);

// The units `function` accepts for `language` (QUERYPLAN as TRINO), in the
// table's order; empty for a function without units or a language without
// templates of its own.
std::vector<DateUnit> date_units(std::string_view function, LanguageEnum language);

// The written text of `unit` (any letter case) for `function` and
// `language`, or none when the dialect does not accept it.
std::optional<std::string_view> written_date_unit(std::string_view function, LanguageEnum language,
                                                  std::string_view unit);

// Template text that sets `unit` to the written text of the call's unit
// argument: {% set unit = {"day": "DAY", ...}[p('unit').get_value() | lower] %}
std::string date_unit_setter(std::string_view function, LanguageEnum language);

}  // namespace velmora::catalogue
