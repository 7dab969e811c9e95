// Whether several types are one type up to integer width and decimal
// precision, and the common type that holds them all. Type inference unifies
// the branches of CASE WHEN and IF() and the elements of array constructors.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datamodel/types.hpp"

namespace velmora {

// The wider of two integer types (one of the two objects itself); the first
// on a tie. A type that is not an integer fails with "TYPE-NOT-XXXINT".
TypePtr get_xxxint_type_from_xxxint_types(const TypePtr& expr1_type, const TypePtr& expr2_type);

// The comparison key of a type: "DECIMAL", "XXXINT", a row's field names
// (case kept) with their keys, or the query-language text of anything else.
std::string normalize_type_for_comparison(const Type& t);

// The common wider type of two types of one kind, or `a` itself.
TypePtr widen_type(const TypePtr& a, const TypePtr& b);

// Reports mixed types: called with the caller's code and the full message.
using UnifyRaiseFn = std::function<void(const std::string& code, const std::string& message)>;

// The unified type of a non-empty list. Mixed types are reported through
// `raise_fn`; when it returns, the types are widened all the same.
TypePtr unify_types(const std::vector<TypePtr>& types, const std::string& error_code,
                    const std::string& error_message, const UnifyRaiseFn& raise_fn);

}  // namespace velmora
