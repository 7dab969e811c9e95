// Feature names from the feature expressions of a statement: a listing
// "*(" ... ")" is run as a SHOW statement in a nested request and gives the
// names it lists; any other expression must be a valid feature name.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// A name that a statement lists must be a valid feature name: else the
// UserException "INVALID-FEATURE-NAME-TO-SELECT" naming it.
void check_feature_name_to_select(const std::string& expression);

// In order, duplicates kept. "*" lists every feature (SHOW FEATURES),
// "*(IN a, b)" the features of each namespace, any other "*(" X ")" what
// "SHOW " X lists. A listing while the SHOW action is not installed is the
// UserException "FEATURE-LISTING-NOT-AVAILABLE". Any other star form is
// "SelectAll is not implemented" (a NotImplementedError for the host); an
// invalid name the UserException "INVALID-FEATURE-NAME-TO-SELECT".
std::vector<std::string> feature_expressions_to_feature_names(const std::vector<std::string>& feature_expressions);

// The "NAME" of every entity that the query lists, run as a nested request
// (DuckDB, reference "feature_names_from_query"); "NO-FEATURES-FOUND" when
// it lists none. `metaprogramming` off: the nested request does not run the
// metaprogramming step (a listing the step itself asks for).
std::vector<std::string> feature_names_from_query(const std::string& query, bool metaprogramming = true);

}  // namespace velmora
