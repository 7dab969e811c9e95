// Calls the parsed query cannot resolve by itself, and prepared statements,
// become plain features before the variant expansion: a macro call and a
// prepared statement become VARIANT features of their body, a call of a
// user-defined function a call of the registered function. Each pass
// collects its new features and stores them together at its end, so a
// failing pass leaves the container as it was.
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Every POTENTIAL_MACRO_OR_UDF call of a MACRO feature becomes, under the
// call's name, a VARIANT of the macro's body whose "origin" lists the
// macro's inputs and "replacement" the call's arguments ("position_0", ...)
// in the same order. Calls of other features are left for rewrite_udfs; a
// called name that no feature bears is the UserException "MACRO-NOT-FOUND".
void rewrite_macros(LocalFeatures& local_features);

// Every remaining POTENTIAL_MACRO_OR_UDF call of a registered function
// becomes a call of that function, its arguments named after the function's
// positions. Calls without a configuration are left as they are.
void rewrite_udfs(LocalFeatures& local_features);

// The one PREPARED_STATEMENT feature becomes a VARIANT of its base in which
// every input is replaced by the generated input feature of this statement.
// More than one is the ApplicationException "TOO_MANY_PREPARED_STATEMENTS".
void rewrite_prepared_statements(LocalFeatures& local_features);

// The generated input of a prepared statement: the part of `feature_name`
// after its last ".", "_" and `rewrite_id`.
std::string generate_new_feature_name(const std::string& feature_name, const std::string& rewrite_id);

// The rewrite id of a prepared statement: the first 8 hexadecimal digits of
// the SHA-256 of its name, upper-cased.
std::string prepared_statement_rewrite_id(const std::string& statement_name);

}  // namespace velmora
