// The engine's closed vocabularies. Each enumeration is a C++ scoped enum
// whose enumerators follow the declaration order, plus the member table
// (EnumInfo) through which members become text-valued engine values. Both
// are made from the one list in shared/enum_members.def.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

template <class E>
const EnumInfo& enum_info();

#define VELMORA_ENUM_BEGIN(E) enum class E : int {
#define VELMORA_MEMBER(m) m,
#define VELMORA_ENUM_END(E) \
    }                       \
    ;                       \
    template <>             \
    const EnumInfo& enum_info<E>();
#include "shared/enum_members.def"
#undef VELMORA_ENUM_BEGIN
#undef VELMORA_MEMBER
#undef VELMORA_ENUM_END

// All enumeration tables of the vocabulary, in definition order.
const std::vector<const EnumInfo*>& all_enum_infos();
// The table of the enumeration called `name`, or null.
const EnumInfo* find_enum_info(std::string_view name);

template <class E>
Value enum_value(E e) {
    return Value(EnumMember{&enum_info<E>(), static_cast<int>(e)});
}

template <class E>
const std::string& enum_name(E e) {
    return enum_info<E>().members[static_cast<size_t>(e)];
}

template <class E>
std::optional<E> enum_from_name(std::string_view name) {
    int i = enum_info<E>().index_of(name);
    if (i < 0) return std::nullopt;
    return static_cast<E>(i);
}

// The enumerator of a value that is a member of E, or a text naming one.
template <class E>
std::optional<E> enum_from_value(const Value& v) {
    if (v.is_enum()) {
        if (v.as_enum().info != &enum_info<E>()) return std::nullopt;
        return static_cast<E>(v.as_enum().index);
    }
    if (v.is_str()) return enum_from_name<E>(v.as_str());
    return std::nullopt;
}

}  // namespace velmora
