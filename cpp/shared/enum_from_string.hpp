// Reading an enumeration member back from one of its written forms: its
// value, its qualified form ("LanguageEnum.DUCKDB") or its debug form
// ("<LanguageEnum.DUCKDB: 'DUCKDB'>"), as stored texts and messages carry them.
#pragma once

#include <string>
#include <string_view>

#include "shared/enums.hpp"

namespace velmora {

// The member name that `text` designates for the enumeration `info`: the
// member part of a debug or dotted form at the start of the text (whatever
// follows is ignored, the enumeration part is not compared), else the whole
// text when it names a member. The name of a dotted or debug form need not
// name a member of `info`; the caller's lookup decides. Throws
// ApplicationException "STRING-DOES-NOT-MATCH-ANY-KNOWN-ENUM-FORMAT" when the
// text has none of the three forms.
std::string enum_member_name_from_string(const EnumInfo& info, std::string_view text);

// The member of `info` that `text` designates; KeyError (the member name)
// when a dotted or debug form names no member of `info`.
EnumMember enum_from_string(const EnumInfo& info, std::string_view text);

template <class E>
E enum_from_string(std::string_view text) {
    return static_cast<E>(enum_from_string(enum_info<E>(), text).index);
}

}  // namespace velmora
