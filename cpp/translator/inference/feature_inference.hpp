// The type and signature text of one feature: its call is checked, offered
// to the inference handlers in their order (the first answer wins) and
// otherwise matched against its function's declared signatures.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

// None when the feature already has a known type (nothing is checked then);
// else its type and signature text. A feature without a type counts as one
// of unknown type.
std::optional<InferenceAnswer> infer_feature_type_and_signature(const std::string& feature_name,
                                                                LocalFeatures& local_features);
// The same for the feature the container holds under the name, already
// found by the caller.
std::optional<InferenceAnswer> infer_held_feature_type_and_signature(const std::string& feature_name,
                                                                     const FeaturePtr& held,
                                                                     LocalFeatures& local_features);

// The static stage alone: the first declared signature the call fits, and
// the type its result family names.
InferenceAnswer infer_by_signatures(const InferenceContext& ctx);

}  // namespace velmora::inference
