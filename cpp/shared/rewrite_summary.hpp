// Rewrite summaries: how a request's feature graph changed from snapshot to
// snapshot within one namespace of the output data, as a text report and as
// a map ready to be written as JSON. The readable forms of the snapshots and
// their comparison come from the data model.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// The rewrite steps of one namespace's outputs, and the position of the last
// snapshot; an empty list and nothing when fewer than two snapshots qualify.
// `index_mapping` maps "namespace.output" to its zero-padded position text.
std::pair<Value, std::optional<int64_t>> process_local_features_for_summary(const Value& outputs,
                                                                            const Value& index_mapping,
                                                                            const std::string& ns);

std::string generate_rewrite_summary_txt(const Value& steps);
Value generate_rewrite_summary_json(const Value& steps);

// The lines of one readable feature, each starting with `prefix`.
std::vector<std::string> format_feature_for_txt(const Value& feature_name, const Value& feature_info,
                                                const std::string& prefix = "");
// A readable expression at nesting depth `indent` (two spaces per level).
std::string format_expr_for_txt(const Value& expr_readable, int64_t indent = 0);
// The parameter names in display order: the function's declared ones in call
// order, then the rest ascending; all ascending when the declaration cannot
// be had.
std::vector<std::string> get_param_order_for_function(const std::string& function_name,
                                                      const std::vector<std::string>& param_names);

// The function registry's declared parameter names of a function (a list of
// texts), or a failure. Installed by whoever holds the function registry.
using FunctionPositionsProvider = std::function<Value(const std::string& function_name)>;
void set_function_positions_provider(FunctionPositionsProvider provider);

}  // namespace velmora
