// Type families: the alias names of scalar types, the type that a family
// name stands for, and the defaults of DECIMAL.
#include <array>

#include "datamodel/types.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypeAliases{{
    {"INT8", "TINYINT"},
    {"INT16", "SMALLINT"},
    {"INT32", "INT"},
    {"INT64", "BIGINT"},
    {"INTEGER", "INT"},
    {"FLOAT32", "FLOAT"},
    {"FLOAT64", "DOUBLE"},
    {"STRING", "VARCHAR"},
    {"BOOL", "BOOLEAN"},
}};

constexpr std::string_view kListPrefix = "ARRAY";

}  // namespace

std::string canonical_type_name(std::string_view name) {
    for (const auto& [alias, canonical] : kTypeAliases)
        if (alias == name) return std::string(canonical);
    return std::string(name);
}

std::pair<int64_t, int64_t> get_decimal_default_width_and_scale() { return {18, 3}; }

TypePtr type_family_to_type(DataTypeEnum family) {
    switch (family) {
        case DataTypeEnum::UNKNOWN: return unknown_type();
        case DataTypeEnum::EMPTY: return empty_type();
        case DataTypeEnum::ROW: return RowType::make({});
        // The element and key types of these come from the arguments.
        case DataTypeEnum::ARRAY: return array_type(unknown_type());
        case DataTypeEnum::INDEX: return IndexType::make(unknown_type(), unknown_type());
        default: break;
    }
    const std::string& name = enum_name(family);
    // A list family is "ARRAY" followed by the name of its element family.
    if (name.size() > kListPrefix.size() && name.starts_with(kListPrefix)) {
        if (auto element = enum_from_name<DataTypeEnum>(std::string_view(name).substr(kListPrefix.size())))
            return array_type(type_family_to_type(*element));
    }
    return scalar_type(name);
}

TypePtr type_family_to_type(std::string_view family_name) {
    auto family = enum_from_name<DataTypeEnum>(family_name);
    if (!family)
        throw ApplicationException("TYPE-FAMILY-UNKNOWN",
                                   "Unknown type family " + py_repr_string(family_name));
    return type_family_to_type(*family);
}

}  // namespace velmora
