// Small steps the statement actions share.
#pragma once

#include <string>
#include <vector>

#include "parser/model/antlr_actions.hpp"

namespace velmora {

// The value a parse id maps to in `ids_map` (a dict), or the id itself when
// the map has no entry for it.
Value lookup_parse_id(const Value& ids_map, const Value& id);
// The feature name a parse id stands for: its entry in `ids_to_feature_names`,
// else the id itself, which must then be a text.
std::string feature_name_of_id(const Value& ids_to_feature_names, const Value& id);
// The names the "features" ids of an action's record stand for, in order.
std::vector<std::string> selected_feature_names(const AntlrAction& action, const Value& ids_to_feature_names);

// The names without repeats, each at its first occurrence.
std::vector<std::string> distinct_names(const std::vector<std::string>& names);

}  // namespace velmora
