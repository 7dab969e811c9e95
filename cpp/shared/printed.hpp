// Printed forms of values, exactly as the host language prints them, so that
// messages, cache keys and dumps read the same whichever side wrote them.
#pragma once

#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

// repr(): 'text', [1, 2], (1,), {'a': None}, 1.5, <LanguageEnum.DUCKDB: 'DUCKDB'>.
// Containers that contain themselves print as the host prints them ([1, [...]]);
// nesting deeper than kMaxNestingDepth is a RecursionError.
std::string py_repr(const Value& v);
// The repr of a dict held in place (an object's attributes), by its address.
std::string py_repr(const Dict& dict);
// str(): texts unchanged, enumeration members in their qualified form, else repr.
std::string py_str(const Value& v);
std::string py_repr_string(std::string_view utf8);
std::string py_repr_float(double d);
// The enumeration member's debug form: <Enum.NAME: 'NAME'>.
std::string enum_debug_form(const EnumMember& m);

// Decodes one UTF-8 code point starting at `i`, advancing `i`. Invalid bytes
// decode as U+FFFD.
char32_t next_code_point(std::string_view s, size_t& i);
void append_utf8(std::string& out, char32_t cp);
// Number of code points in UTF-8 text (the host's len() of a str).
size_t count_code_points(std::string_view s);

}  // namespace velmora
