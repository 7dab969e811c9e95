// The unnest transform (TRANSFORM_U): the rows of an array of rows are a
// small table that a query of the language runs over, as a nested request,
// and its result rows are packed back into one array per key value. The
// nested request types the result (inference) and writes its SQL (the CTE).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {

// One nested request of the language; the runner returns the outputs of the
// request's own level (its "query_sql", "query_attributes", "query_outputs").
struct NestedRequest {
    std::string query;
    LanguageEnum language = LanguageEnum::DUCKDB;
    bool debug_mode = false;
    std::string reference;
    std::vector<std::string> options;
    Value transform_funcs;  // hook name -> callable
};
using NestedRequestRunner = std::function<Value(const NestedRequest&)>;
// The request layer installs the runner; returns the one it replaces.
// Without one, a TRANSFORM_U feature is the ApplicationException
// "NESTED-REQUEST-RUNNER-NOT-INSTALLED".
NestedRequestRunner install_nested_request_runner(NestedRequestRunner runner);
// Runs one nested request through the installed runner: the outputs of its
// own level.
Value run_nested_request(const NestedRequest& request);

// The features a nested request over a transform's USING query works on:
// imports | parsed | injected, a later container's feature replacing an
// earlier one of the same name, the parsed container's settings kept. A
// query that defines one of the injected inputs otherwise is refused
// ("TRANSFORM-INPUT-REDEFINED").
LocalFeaturesPtr merged_with_parsed(const LocalFeatures& imports, const LocalFeaturesPtr& parsed,
                                    const LocalFeatures& injected);

// ---------------------------------------------------------------- inference
TypePtr query_transform_u_return_output_type(const std::string& feature_name, LocalFeatures& local_features);
// The entities and INPUT features of the array's row fields, in order.
LocalFeaturesPtr transform_function_for_transform_u_inference(const std::string& feature_name,
                                                              LocalFeatures& local_features);
// The imported features and everything upstream of them, each once; an
// impure one is refused. The walk upstream stops at the features of
// `provided` (the nested request's own inputs), which replace the outer ones.
LocalFeaturesPtr determine_imports_and_their_dependencies(const std::vector<std::string>& imports,
                                                          LocalFeatures& local_features,
                                                          const LocalFeatures* provided = nullptr);
void check_import_purity(const std::string& feature_name, const std::vector<std::string>& dependencies,
                         LocalFeatures& local_features);
std::vector<std::string> additional_dependencies_transform_u(const std::string& feature_name,
                                                             const LocalFeatures& local_features);

// ---------------------------------------------------------------- the CTE
// The body of a TRANSFORM_U layer's CTE.
std::string query_transform_u(const std::string& feature_to_compute, const std::vector<std::string>& features_to_report,
                              const StageParams& jinja_params, const std::string& reference,
                              const LocalFeaturesPtr& local_features);

// Installs the TRANSFORM_U output type into the type inference.
void install_transform_u_generators();

}  // namespace velmora
