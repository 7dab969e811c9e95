// The type of a named feature or of an expression, and the shape of an
// expression (array-like, empty), looking through identifiers to the
// features they name. Nothing here changes the container or the features.
#pragma once

#include <string>
#include <string_view>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// The feature's type itself (null while it has none). Types are immutable,
// so readers share it; a caller that wants its own object clones it.
TypePtr get_feature_type(std::string_view feature_name, const LocalFeatures& local_features);

// The type of an expression:
//  - an identifier of a feature the container holds: that feature's type;
//    of any other name: UNKNOWN (the registry is not asked);
//  - an array: EMPTY when it has no element of a known kind; an array of
//    the elements' widened type when they are all of one kind (DECIMAL,
//    integers, or one type text), else an array of UNKNOWN;
//  - anything else: the type the expression reports for itself.
// A result without a type is the ApplicationException "OUTPUT-TYPE-NOT-TYPE";
// arrays nested deeper than types may be are "TYPE-NESTED-TOO-DEEPLY".
TypePtr get_expr_type(const Expr& expr, const LocalFeatures& local_features);

// The kind text by which array elements are compared: "DECIMAL", "XXXINT",
// or the type's family text.
std::string shallow_normalize(const Type& t);

// The element expressions of an array-shaped expression: an array's own
// list, none for the empty expression or an expression of unknown type, and
// for an identifier of an ARRAY_CONSTRUCTOR feature the elements of its
// "expressions". Other expressions are refused (ApplicationException
// "ITEM-NOT-EXPR", "GET-INNER-EXPRS-IDENTIFIER-FUNCTION",
// "GET-INNER-EXPRS-NOT-ARRAY-OR-IDENTIFIER"). Without a container, names
// resolve against the registry alone.
Value get_inner_exprs_universal(const Value& expr, const LocalFeatures* local_features);
// The empty expression, or an identifier of an EMPTY feature.
bool is_empty_expr_universal(const Expr& expr, const LocalFeatures& local_features);
// The empty expression, an array, or an identifier of an ARRAY_CONSTRUCTOR
// feature ("ITEM-NOT-EXPR" for what is no expression).
bool expr_has_array_shape_or_empty(const Value& expr, const LocalFeatures& local_features);

}  // namespace velmora
