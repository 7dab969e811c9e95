/*
 * Expands the one member list three times: into a constant table for each enumeration, into the
 * enum_info specialisations that return those tables, and into the vector of their addresses that
 * find_enum_info scans by name.
 */
#include "shared/enums.hpp"

namespace velmora {
namespace {

#define VELMORA_ENUM_BEGIN(E) const EnumInfo k##E{#E, {
#define VELMORA_MEMBER(m) #m,
#define VELMORA_ENUM_END(E) }};
#include "shared/enum_members.def"
#undef VELMORA_ENUM_BEGIN
#undef VELMORA_MEMBER
#undef VELMORA_ENUM_END

}  // namespace

#define VELMORA_ENUM_BEGIN(E)          \
    template <>                        \
    const EnumInfo& enum_info<E>() {   \
        return k##E;                   \
    }
#define VELMORA_MEMBER(m)
#define VELMORA_ENUM_END(E)
#include "shared/enum_members.def"
#undef VELMORA_ENUM_BEGIN

const std::vector<const EnumInfo*>& all_enum_infos() {
// The member and end macros are still the empty ones of the expansion above, so each enumeration
// leaves just one address here.
#define VELMORA_ENUM_BEGIN(E) &k##E,
    static const std::vector<const EnumInfo*> all{
#include "shared/enum_members.def"
    };
#undef VELMORA_ENUM_BEGIN
#undef VELMORA_MEMBER
#undef VELMORA_ENUM_END
    return all;
}

const EnumInfo* find_enum_info(std::string_view name) {
    for (const EnumInfo* info : all_enum_infos())
        if (info->name == name) return info;
    return nullptr;
}

}  // namespace velmora
