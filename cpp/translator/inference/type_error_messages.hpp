// The user error of a call that fits none of its function's declared
// signatures: which parameter to blame, and the message showing the call with
// its argument types, the feature being defined and the accepted forms.
#pragma once

#include <optional>
#include <string>

#include "translator/inference/signature_matching.hpp"

namespace velmora::inference {

// The first parameter that no signature accepts at its position (by name,
// GUESS, or a VARCHAR at a SQLSOURCE position); none when each is accepted by
// some signature and only their combination fails.
std::optional<std::string> find_first_mismatching_param(const ParamTypes& param_types,
                                                        const SignatureTable& signatures);
// The same over signature tuples given as values.
std::optional<std::string> find_first_mismatching_param(const ParamTypes& param_types, const ValueList& signatures);

// "Unexpected parameter types in <call> when defining <feature>. Expected:
// <forms>."
std::string format_type_error_message(const std::string& function, const std::string& feature_name,
                                      const ParamTypes& param_types, const Feature* feature,
                                      const LocalFeatures* local_features);

// "unnamed feature <its definition>" for a feature written inline,
// "feature <name>" otherwise (and whenever the definition cannot be shown).
std::string display_feature_name(const std::string& feature_name, const LocalFeatures& local_features);

// Blames a parameter and raises "FUNCTION-SIGNATURE-UNKNOWN" for the call.
[[noreturn]] void raise_signature_unknown(const InferenceContext& ctx, const ParamTypes& param_types,
                                          const SignatureTable& signatures);

}  // namespace velmora::inference
