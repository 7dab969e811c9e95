// A feature is stored as two rows sharing its id: one of the table
// "features" (what the user defined) and one of "features_computed" (what
// the engine derived). These functions produce and read those rows as plain
// maps keyed by column name; the host's table models hold them. The caller
// passes the project of the bound identity ("" without one).
#pragma once

#include <string>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Columns id, project_id, name, function, params, meta, status, description,
// unnamed_dependencies. FEATURE-ID-REQUIRED without an id;
// UNNAMED-DEPENDENCIES-MUST-BE-A-DICTIONARY when they are neither None nor a map.
Value feature_to_features_row(const Feature& feature, const std::string& project_id);

// Columns id, project_id, datatype, signature, dependencies, restrictions,
// properties, inputs, formula. FEATURE-ID-REQUIRED, FEATURE-TYPE-REQUIRED,
// FEATURE-DEPENDENCIES-REQUIRED, in that order. Logs a warning when the
// type's text reads back as another type.
Value feature_to_features_computed_row(const Feature& feature, const LocalFeatures* local_features,
                                       const std::string& project_id);

// Rebuilds the feature from its two rows (maps by column name).
// SQLM-FEATURE-COMPUTED-DATATYPE-IS-NONE when the computed row has no datatype.
FeaturePtr feature_from_rows(const Value& features_row, const Value& features_computed_row);

// Whether the container holds the name as a feature of function INPUT.
bool is_input_feature(const std::string& dep_name, const LocalFeatures* local_features);

}  // namespace velmora
