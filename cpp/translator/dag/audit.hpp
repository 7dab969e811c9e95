// The readable account of one layering: the dependency map, the bounds of
// every name, the artificial dependencies, who lives longer than its
// earliest layer and why, the plan of every layer and the verdict.
#pragma once

#include <string>

#include "shared/value.hpp"

namespace velmora::dag {

// The maps and lists as plain data (names to lists, names to layer numbers,
// layer numbers to {"computed": [...], "reported": [...]}); `artificial_deps`
// may be None. A name of `node_deps` without a bound is a KeyError; a value
// of the wrong kind a TypeError.
std::string return_audit_layers(const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes,
                                const Value& min_layers, const Value& max_layers_natural,
                                const Value& max_layers_final, const Value& plan, bool is_valid, const Value& errors,
                                const Value& artificial_deps);

}  // namespace velmora::dag
