/*
 * Keeps one process-wide set of generator callbacks behind a mutex and forwards each nested typing
 * request to the callback of the same name. A forwarder copies the set under the lock, takes its
 * operation out of the copy and runs it after the lock is released. An operation that is not
 * installed raises, so the generators have to be installed before the first request that needs
 * them.
 */
#include "translator/inference/nested_generators.hpp"

#include <mutex>

#include "shared/exceptions.hpp"

namespace velmora::inference {

namespace {

std::mutex generators_mutex;
// Built on first use, so an install made during static initialization finds it ready. It hands out
// a reference, so callers hold generators_mutex while they touch it.
NestedTypeGenerators& installed() {
    static NestedTypeGenerators generators;
    return generators;
}

template <class F>
F require(F fn, const char* name) {
    if (!fn)
        throw ApplicationException("QUERY-KIND-GENERATOR-NOT-INSTALLED",
                                   std::string("The query-kind generator ") + name + " is not installed.");
    return fn;
}

}  // namespace

// The set is replaced whole, not merged: to change one operation, copy the current set, alter that
// member and install the result.
NestedTypeGenerators install_nested_type_generators(const NestedTypeGenerators& generators) {
    std::lock_guard<std::mutex> lock(generators_mutex);
    NestedTypeGenerators before = installed();
    installed() = generators;
    return before;
}

// Returns a copy because an operation may run the inference again and arrive back here; std::mutex
// is not recursive, so holding the lock during the call would deadlock.
NestedTypeGenerators nested_type_generators() {
    std::lock_guard<std::mutex> lock(generators_mutex);
    return installed();
}

LocalFeaturesPtr compute_local_fields_with_inferred_attributes_transform_l(const std::string& feature_name,
                                                                           const LocalFeaturesPtr& local_features) {
    return require(nested_type_generators().compute_local_fields_with_inferred_attributes_transform_l,
                   "compute_local_fields_with_inferred_attributes_transform_l")(feature_name, local_features);
}

void complete_transform_l_from_query(const std::string& feature_name, LocalFeatures& local_features) {
    require(nested_type_generators().complete_transform_l_from_query, "complete_transform_l_from_query")(
        feature_name, local_features);
}

Dict compute_explicit_fields_transform_l(const std::string& feature_name, LocalFeatures& local_features) {
    return require(nested_type_generators().compute_explicit_fields_transform_l,
                   "compute_explicit_fields_transform_l")(feature_name, local_features);
}

TypePtr compute_extend_output_type(const std::string& feature_name, LocalFeatures& local_features) {
    return require(nested_type_generators().compute_extend_output_type, "compute_extend_output_type")(feature_name,
                                                                                                       local_features);
}

TypePtr query_transform_c_return_output_type(const std::string& feature_name, LocalFeatures& local_features) {
    return require(nested_type_generators().query_transform_c_return_output_type,
                   "query_transform_c_return_output_type")(feature_name, local_features);
}

TypePtr query_transform_u_return_output_type(const std::string& feature_name, LocalFeatures& local_features) {
    return require(nested_type_generators().query_transform_u_return_output_type,
                   "query_transform_u_return_output_type")(feature_name, local_features);
}

TypePtr query_transform_a_return_output_type(const std::string& feature_name, LocalFeatures& local_features) {
    return require(nested_type_generators().query_transform_a_return_output_type,
                   "query_transform_a_return_output_type")(feature_name, local_features);
}

}  // namespace velmora::inference
