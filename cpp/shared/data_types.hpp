// The data type vocabulary's own rules: display names, the named subsets of
// types, and the pairing of scalar types with their list types.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/enums.hpp"

namespace velmora {

// "ARRAY<BIGINT>" for ARRAYBIGINT: every leading ARRAY opens one bracket.
std::string display_name(DataTypeEnum type);

// The named subset ("expr", "numeric", "hashable", "partial_ordering",
// "aggregate", "scalar", "list", "where", "all_scalars"), as a new list.
// KeyError (the name) for any other name.
std::vector<DataTypeEnum> data_type_subset(std::string_view name);

// The 23 (scalar, list) pairs, in order.
std::vector<std::pair<DataTypeEnum, DataTypeEnum>> all_types_to_typelists();

// The list type paired with a scalar type. ApplicationException
// "TYPE-ALREADY-LIST-TYPE" for a type of the "list" subset,
// "TYPE-NOT-IN-SUBSET-LIST" for any other type without a pair.
DataTypeEnum type_to_typelist(DataTypeEnum type);

// The scalar type paired with a list type. ApplicationException
// "LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS" for a type without a pair.
DataTypeEnum typelist_to_type(DataTypeEnum type);

}  // namespace velmora
