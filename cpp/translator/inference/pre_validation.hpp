// The checks every call passes before the inference handlers see it, in
// this order: parameters written as their evaluation mode asks (a literal,
// an array shape), integer literals a BIGINT holds, variadic arguments of
// one type, annotated arguments only where the function accepts them,
// functions of changing result only while constants are evaluated,
// dialect-only parameters only for that dialect, the OVER clause of a window
// call (window_validation.hpp), and the declared signatures
// of dynamically typed functions. Each returns or raises a located user error.
#pragma once

#include "datamodel/functions/function_config.hpp"
#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

// The three that read the function's configuration take the one
// pre_validate_call found.
void validate_evaluation_modes(const InferenceContext& ctx, const FunctionConfig& config);
void validate_variadic_param_types(const InferenceContext& ctx);
// An integer literal past 64 bits, which no engine reads as the BIGINT it is
// typed: DuckDB widens it and DataFusion reads a double, so the feature's
// cast fails or rounds. Refused at the parameter that holds it.
void validate_integer_literals(const InferenceContext& ctx);
void validate_annotations(const InferenceContext& ctx, const FunctionConfig& config);
void validate_function_availability(const InferenceContext& ctx);
void validate_language_params(const InferenceContext& ctx);
void dynamic_pre_validation(const InferenceContext& ctx, const FunctionConfig& config);

// All of them, in order.
void pre_validate_call(const InferenceContext& ctx);

}  // namespace velmora::inference
