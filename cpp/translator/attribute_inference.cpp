/*
 * Holds one process-wide inference callback behind a mutex and runs it over the named features;
 * with none installed, the call passes only if they all have types already.
 */
#include "translator/attribute_inference.hpp"

#include <mutex>

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"

namespace velmora {

namespace {

std::mutex inference_mutex;
AttributeInference& installed() {
    static AttributeInference inference;
    return inference;
}

}  // namespace

AttributeInference install_attribute_inference(AttributeInference inference) {
    std::lock_guard<std::mutex> lock(inference_mutex);
    // The swap leaves the previous callback in the parameter, so the caller can put it back later.
    std::swap(installed(), inference);
    return inference;
}

void infer_attributes(LocalFeatures& local_features, const std::vector<std::string>& feature_names,
                      std::optional<bool> follow_feature_literals) {
    const bool follow = require_follow_feature_literals(follow_feature_literals);
    AttributeInference inference;
    {
        // Copy under the lock, call after releasing it: a callback that installs another would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(inference_mutex);
        inference = installed();
    }
    if (inference) {
        inference(local_features, feature_names, follow);
        return;
    }
    Value untyped = Value::list();
    for (const auto& name : feature_names) {
        FeaturePtr f = local_features.get(name);
        // A name without a feature counts as untyped: with "a" typed and "b" absent, the error
        // lists "b".
        if (!f || !f->feature_type) untyped.items().emplace_back(name);
    }
    if (!untyped.items().empty())
        throw ApplicationException("TYPE-INFERENCE-NOT-INSTALLED",
                                   "No type inference is installed, and the features " + py_repr(untyped) +
                                       " have no type.");
}

}  // namespace velmora
