// The inference handlers, one family per file. Each answers for the
// functions of its family (through the context's `r`) and declines every
// other function; inference_tables.cpp chains them in their fixed order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

// Sources and external data (sources.cpp).
MaybeAnswer infer_source_functions(const InferenceContext& ctx);
MaybeAnswer infer_external_sql_view(const InferenceContext& ctx);
MaybeAnswer infer_external_columns(const InferenceContext& ctx);
MaybeAnswer infer_source_jdbc(const InferenceContext& ctx);
MaybeAnswer infer_external_http(const InferenceContext& ctx);
MaybeAnswer infer_external_extract_input(const InferenceContext& ctx);
MaybeAnswer infer_eval_const(const InferenceContext& ctx);
// Simple functions and conditionals (simple_functions.cpp).
MaybeAnswer infer_simple_functions(const InferenceContext& ctx);
MaybeAnswer infer_case_when(const InferenceContext& ctx);
MaybeAnswer infer_if(const InferenceContext& ctx);
// Casts (cast.cpp).
MaybeAnswer infer_cast(const InferenceContext& ctx);
// Comparisons (comparison.cpp).
MaybeAnswer infer_comparison(const InferenceContext& ctx);
// Indexes, positions, slices, unwrap, flatten, unnest (index_unwrap.cpp).
MaybeAnswer infer_index_functions(const InferenceContext& ctx);
MaybeAnswer infer_unwrap_flatten(const InferenceContext& ctx);
// Merges (merges.cpp).
MaybeAnswer infer_merge_functions(const InferenceContext& ctx);
// Carry and slowly changing dimensions (carry_scd.cpp).
MaybeAnswer infer_carry(const InferenceContext& ctx);
MaybeAnswer infer_scd(const InferenceContext& ctx);
// The value type of an SCD type.
TypePtr get_scd_type(const TypePtr& base_type, const InferenceContext& ctx);
// Extract (extract.cpp).
MaybeAnswer infer_extract(const InferenceContext& ctx);
// Extension and transforms (extension_transform.cpp).
MaybeAnswer infer_extend(const InferenceContext& ctx);
MaybeAnswer infer_transforms(const InferenceContext& ctx);
// Macros and user-defined functions (macros.cpp).
MaybeAnswer infer_potential_macro_or_udf(const InferenceContext& ctx);
// Aggregates, windows, RELATED (aggregates.cpp).
MaybeAnswer infer_aggregate_and_window(const InferenceContext& ctx);
MaybeAnswer infer_related(const InferenceContext& ctx);
// Bindings (binds.cpp).
MaybeAnswer infer_external_with_bindings(const InferenceContext& ctx);
MaybeAnswer infer_bind(const InferenceContext& ctx);
// Constructors and ZIP (constructors.cpp).
MaybeAnswer infer_constructors(const InferenceContext& ctx);
MaybeAnswer infer_zip(const InferenceContext& ctx);
// A zipped row's field under its argument's name, or its own name.
RowFieldPtr get_row_field_object(const std::string& field_name, const RowField& row_field, bool is_custom_field_name);
// The place of the first name equal to `field_name` in upper case; none
// when none is (names that are none never match).
std::optional<size_t> get_field_index_with_name(const std::string& field_name,
                                                const std::vector<std::optional<std::string>>& names);
// Arithmetic and array functions (arithmetic.cpp).
MaybeAnswer infer_array_misc(const InferenceContext& ctx);
MaybeAnswer infer_to_base(const InferenceContext& ctx);
MaybeAnswer infer_arithmetic(const InferenceContext& ctx);

}  // namespace velmora::inference
