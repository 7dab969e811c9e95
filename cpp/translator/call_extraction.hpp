// From a parsed record that stands for a function call to the function name
// and the named parameter expressions of a feature definition.
//
// A name the registry in force knows (a function or an alias of one) is a
// library call: its arguments take the registry's position names in order,
// missing trailing ones empty, and more arguments than positions is the
// user error "INVALID-ARGUMENT-COUNT". Any other name is kept as a call of
// "POTENTIAL_MACRO_OR_UDF" with positional parameters, for the macro and
// user-defined-function rewrites to resolve.
#pragma once

#include <string>
#include <string_view>

#include "datamodel/expr_and_features/expr.hpp"
#include "parser/model/feature_record.hpp"
#include "translator/feature_builder/block_placing.hpp"

namespace velmora {

// {"function", "params" (name -> Expr), ["original_function_name"]}. The
// record's own "params" list is extended with None up to the positions of a
// library call. `ids_to_exprs` maps parameter references to the expressions
// they stand for; its expressions go into the result as they are.
Value extract_function_call(const Value& antlr_feature, const Dict& ids_to_exprs, const std::string& feature_name);
// The library-call form and the placeholder form, on the record's "params" list.
Value extract_library_call(const Dict& antlr_feature, const Value& params, const Dict& ids_to_exprs,
                           const std::string& feature_name);
Value extract_udf_call(const Dict& antlr_feature, const Value& params, const Dict& ids_to_exprs);

// The entries of extract_function_call's map, for a caller that places them
// in a map of its own. `original_function_name` is None when the written
// name is the canonical one.
struct FunctionCall {
    Value function;
    Value params;
    Value original_function_name;

    Value to_dict() const;
};
FunctionCall extract_function_call_parts(const Value& antlr_feature, const Dict& ids_to_exprs,
                                         const std::string& feature_name);
// The same, with the record's "params" and "function" entries already found.
FunctionCall extract_function_call_parts(const Dict& antlr_feature, const Value& params, const Value& function,
                                         const Dict& ids_to_exprs, const std::string& feature_name);
// With `maps`, a library call's parameters map is placed by it (the
// builder's maps live as long as each other).
FunctionCall extract_function_call_parts(const RecordRef& antlr_feature, const Value& params, const Value& function,
                                         const Dict& ids_to_exprs, const std::string& feature_name,
                                         Placer<Dict>* maps = nullptr);

// None: an empty expression; a text: its expression in `ids_to_exprs`, else
// an identifier of the text; a list: an array of the elements' expressions
// (an empty list an empty expression). Anything else is a TypeError; lists
// nested deeper than kMaxNestingDepth are "PARAMS-NESTED-TOO-DEEPLY".
ExprPtr param_to_expr(const Value& param, const Dict& ids_to_exprs);

std::string get_canonical_function_name(std::string_view function_name);

// The call's locations: none without a start, one where it starts and stops
// at the same place, else its start and its stop (none without a stop).
// Positions are integers or texts of integers.
Value extract_location(const Dict& antlr_feature);
Value extract_location(const RecordRef& antlr_feature);

}  // namespace velmora
