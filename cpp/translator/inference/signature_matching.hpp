// The static half of call checking: whether a call's argument families fit
// one of the function's declared signatures (the first that fits, in the
// library's order, gives the signature text and the result family), and the
// fixed output types and parameter checks of aggregate and window calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/functions/signature_table.hpp"
#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

// A call's argument families by parameter name, in position order. Each
// family is a DataTypeEnum member, or the text of a type family the
// enumeration does not name (HUGEINT).
using ParamTypes = std::vector<std::pair<std::string, Value>>;

// The families of the call: each argument's type family, by the function's
// positions.
ParamTypes call_param_types(const InferenceContext& ctx);

// A call family fits a signature family when the two are equal, when the
// signature's is GUESS (or _GUESS_), or when a VARCHAR meets a SQLSOURCE.
bool equivalent_types(std::string_view call_type, std::string_view signature_type);
bool is_wildcard(std::string_view signature_type);

// The signature text ("ADD.BIGINT.BIGINT.BIGINT") of the first signature
// the families fit, compared position by position up to the shorter of the
// two; none when none fits.
std::optional<Signature> match_signature(std::string_view function, const std::vector<Value>& param_types,
                                         const SignatureTable& signatures);
// The same on the values of a call's parameter types.
std::optional<Signature> match_signature(std::string_view function, const ParamTypes& param_types,
                                         const SignatureTable& signatures);
// The signature text of a declared signature.
Signature signature_text(std::string_view function, const ::velmora::Signature& signature);

// The name with every "WF_" removed.
std::string aggregate_function_from_window_function(std::string_view function);

// The checks of an aggregate's filter and grouping, and of a window's
// partitioning, reported through `raise_fn`.
void validate_aggregate_params(const std::string& feature_name, const UnifyRaiseFn& raise_fn,
                               const LocalFeatures& local_features);
void validate_window_params(const std::string& feature_name, const UnifyRaiseFn& raise_fn,
                            const LocalFeatures& local_features);
// The output type of an aggregate or window call from its value's type
// (null: none).
TypePtr get_function_output_type(const std::string& feature_name, const std::string& function,
                                 const TypePtr& expr_type, const UnifyRaiseFn& raise_fn);

}  // namespace velmora::inference
