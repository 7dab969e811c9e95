// The layering planner's maps and lists as plain data (what the host passes
// and gets back) and as the id structures the planner works on. Reading
// refuses a value of the wrong kind with a TypeError that names the kind
// expected ("<label> must be a dict, not list").
#pragma once

#include <string_view>
#include <vector>

#include "shared/value.hpp"
#include "translator/dag/graph.hpp"

namespace velmora::dag {

// name -> list of names. Keys are interned first, in key order.
// `distinct_keys` (no key named twice) spares the writer a look-up per key.
DepMap dep_map_from_value(const Value& map, NameTable& names, std::string_view label);
Value dep_map_to_value(const DepMap& map, const NameTable& names, bool distinct_keys = false);

// A list of names.
std::vector<NodeId> names_from_value(const Value& list, NameTable& names, std::string_view label);
Value names_to_value(const std::vector<NodeId>& ids, const NameTable& names);

// name -> layer number.
LayerMap layer_map_from_value(const Value& map, NameTable& names, std::string_view label);
Value layer_map_to_value(const LayerMap& map, const NameTable& names, bool distinct_keys = false);

// layer number -> list of names.
LayerLists layer_lists_from_value(const Value& map, NameTable& names, std::string_view label);
Value layer_lists_to_value(const LayerLists& layers, const NameTable& names, bool distinct_keys = false);

// layer number -> {"computed": [...], "reported": [...]}; a record without
// one of the lists has it empty.
LayerPlan plan_from_value(const Value& plan, NameTable& names, std::string_view label);
Value plan_to_value(const LayerPlan& plan, const NameTable& names);

}  // namespace velmora::dag
