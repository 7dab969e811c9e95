// Before the layering planner and the dependency analysis walk a request's
// features, the functions those features call must be resolvable: library
// functions are, and a call of a user-defined function (a feature whose
// function is "UDF") becomes resolvable once its definition is in the
// request's local function registry. This loads those definitions.
#pragma once

#include <string_view>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Examines every name of `functions` (texts, as they stand in the function
// field of features), in order:
//  - the identifier and literal kinds (FEATURE_IDENTIFIER, ..., OTHER_LITERAL,
//    POTENTIAL_MACRO_OR_UDF) and names the registry in force knows need
//    nothing;
//  - any other name must be a feature (of the container, else of the bound
//    registry store): a UDF feature's "config" is added to the local
//    registry; no feature is the UserException "FUNCTION-NOT-FOUND", a UDF
//    without a config value the ApplicationException
//    "CAN-T-FIND-UDF-IN-REGISTRY", a macro "MACRO-NOT-SUPPORTED" and any other
//    feature "FUNCTION-NOT-CALLABLE".
// A name that needs nothing does not end the walk: the names after it are
// examined too. Functions added before an error stay added. A name that is
// not a text is a TypeError.
void load_functions_in_local_function_registry(const ValueList& functions, const LocalFeatures& local_features);

// The same for the functions that the container's features call, each once,
// in the container's order.
void load_functions_in_local_function_registry(const LocalFeatures& local_features);

// Whether the registry in force knows the name as a function or an alias.
bool is_function_registered_or_alias(std::string_view function_name);

}  // namespace velmora
