/*
 * Reads an enum member from its debug, dotted or bare text, first extracting the name, then
 * finding its index in the given EnumInfo.
 */
#include "shared/enum_from_string.hpp"

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/regex.hpp"

namespace velmora {

std::string enum_member_name_from_string(const EnumInfo& info, std::string_view text) {
    static const Regex debug_form(R"(<(\w+)\.(\w+): '(\w+)'>)");
    static const Regex dotted_form(R"((\w+)\.(\w+))");
    // `<Color.RED: 'RED'>` gives RED; this form and the dotted one return the name without looking
    // it up in `info`.
    if (auto m = debug_form.match(text)) return m->group(2);
    if (auto m = dotted_form.match(text)) return m->group(2);
    if (info.index_of(text) >= 0) return std::string(text);
    throw ApplicationException("STRING-DOES-NOT-MATCH-ANY-KNOWN-ENUM-FORMAT",
                               "String '" + std::string(text) + "' does not match any known enum format.");
}

EnumMember enum_from_string(const EnumInfo& info, std::string_view text) {
    std::string name = enum_member_name_from_string(info, text);
    int index = info.index_of(name);
    // Only a debug or dotted text gets here with an unknown name; a bare one has already thrown
    // ApplicationException.
    if (index < 0) throw KeyError(name);
    return EnumMember{&info, index};
}

}  // namespace velmora
