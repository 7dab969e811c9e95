// The seam between the layering planner and the type inference. The
// layering has every feature it lays out typed through the container's
// `infer_attributes`, which runs the inference installed here. The type
// inference installs itself at start-up (from initialize_translator); until
// one is installed, the features must arrive typed: a feature without a
// type is reported rather than laid out untyped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Types the named features of the container in place (their type,
// signature and restrictions), following feature literals as dependencies
// when told to.
using AttributeInference =
    std::function<void(LocalFeatures& local_features, const std::vector<std::string>& feature_names,
                       bool follow_feature_literals)>;

// Installs the inference; returns the one installed before (empty when none).
AttributeInference install_attribute_inference(AttributeInference inference);

// Runs the installed inference. Without one, every named feature must be
// held and typed already: the ApplicationException "TYPE-INFERENCE-NOT-INSTALLED"
// names those that are not. `follow_feature_literals` unset is
// "FOLLOW-FEATURE-LITERALS-NOT-SET".
void infer_attributes(LocalFeatures& local_features, const std::vector<std::string>& feature_names,
                      std::optional<bool> follow_feature_literals);

}  // namespace velmora
