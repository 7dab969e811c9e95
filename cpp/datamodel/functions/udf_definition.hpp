// The definition of a user-defined function, as a UDF feature's "config"
// parameter gives it: a JSON object (as text, or the mapping it holds) whose
// keys are those of a library declaration, all optional:
//
//   "positions"        list of parameter names, in call order
//   "templates"        object: LanguageEnum name -> template text, or null
//                      (the "SQL" text serves every dialect without its own)
//   "signatures"       list of lists of DataTypeEnum names: the parameter
//                      families, then the result family
//   "evaluation_mode"  list of EvaluationModeEnum names, one per position
//   "inference_mode"   an InferenceModeEnum name (default "UNSPECIFIED")
//   "restrictions"     list of RestrictionEnum names
//   "category"         a FunctionCategoryEnum name (default "UDF")
//
// Any other key, a value of the wrong kind, or text that is no JSON object is
// the UserException "INVALID-UDF-DEFINITION", naming the function.
#pragma once

#include <string>

#include "datamodel/functions/function_config.hpp"

namespace velmora {

FunctionConfig udf_config_from_definition(const std::string& name, const Value& definition);

}  // namespace velmora
