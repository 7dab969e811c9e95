// Operand types of comparisons, ranges and arithmetic brought to a
// compatible form: two integer types become the wider of the two, and next
// to a DECIMAL an integer is seen as the DECIMAL that holds all its values
// (TINYINT 3, SMALLINT 5, INT 10, BIGINT 20 digits, scale 0). Nothing else
// is widened: widths and scales of decimals are never merged here.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::inference {

// (width, scale) of the DECIMAL that holds the integer type; the
// ApplicationException "TYPE-NOT-XXXINT" for any other type.
std::pair<int64_t, int64_t> get_decimal_params_from_xxxint_type(const Type& type);

// The integer promoted to its DECIMAL; any other type unchanged.
TypePtr promote_xxxint_to_decimal(const TypePtr& type);

// The two types made compatible (first rule that fits: two integers give the
// wider twice; an integer beside a DECIMAL is promoted; else unchanged).
std::pair<TypePtr, TypePtr> make_xxxint_compatible(const TypePtr& t1, const TypePtr& t2);
// The same for the three types of a range: when one of them is a DECIMAL,
// every integer is promoted; integers are not widened to each other.
std::array<TypePtr, 3> make_xxxint_compatible_3(const TypePtr& value, const TypePtr& lower, const TypePtr& upper);

// The same on expressions, each read with its own type through the container.
std::pair<TypePtr, TypePtr> make_xxxint_compatible_with_xxxint_or_decimal(const Expr& expr1, const Expr& expr2,
                                                                          const LocalFeatures& local_features);
std::array<TypePtr, 3> make_xxxint_compatible_with_xxxint_or_decimal_3(const Expr& expr, const Expr& lower,
                                                                       const Expr& upper,
                                                                       const LocalFeatures& local_features);

}  // namespace velmora::inference
