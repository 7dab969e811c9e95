// The stored form of an expression tree: a map with the keys "kind", "type"
// and "value", in that order ("type" only for a typed node, "value" only when
// not None). Registry rows hold parameters in this form, and other readers
// query it straight from the tables, so the keys and kind texts are a format.
#pragma once

#include "datamodel/expr_and_features/expr.hpp"

namespace velmora {

// EXPR-MUST-BE-AN-EXPR for a value that is no expression;
// EXPR-NOT-SUPPORTED-FOR-SERIALIZATION for a node kind without a stored form.
Value expr_to_dict(const Value& expr);
// Reads "EMPTY", "IDENTIFIER", "LITERAL" and "ARRAY" entries (the type of
// identifiers and arrays is not read back). A non-map is a TypeError;
// EXPR-NOT-SUPPORTED without "kind", or without "value" for a kind other
// than "EMPTY"; TYPE-NOT-SUPPORTED for any other kind.
ExprPtr dict_to_expr(const Value& expr_as_dict);

// Parameter name -> stored entry, in order; None gives an empty map.
Value params_expr_to_params_dict(const Value& params);
// Parameter name -> expression, in order; None gives an empty map.
Value params_dict_to_params_expr(const Value& params);

}  // namespace velmora
