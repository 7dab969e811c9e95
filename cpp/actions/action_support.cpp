#include "actions/action_support.hpp"

#include <unordered_set>

#include "shared/errors.hpp"

namespace velmora {

Value lookup_parse_id(const Value& ids_map, const Value& id) {
    if (ids_map.is_dict())
        if (const Value* found = ids_map.as_dict().get(id)) return *found;
    return id;
}

std::string feature_name_of_id(const Value& ids_to_feature_names, const Value& id) {
    const Value name = lookup_parse_id(ids_to_feature_names, id);
    if (!name.is_str()) throw TypeError("a feature name must be a str, not " + name.type_name());
    return name.as_str();
}

std::vector<std::string> selected_feature_names(const AntlrAction& action, const Value& ids_to_feature_names) {
    std::vector<std::string> names;
    const Value ids = action.get(Value("features"));
    if (ids.is_none()) return names;
    if (!ids.is_sequence()) throw TypeError("the features of a statement must be a list, not " + ids.type_name());
    for (const Value& id : ids.items()) names.push_back(feature_name_of_id(ids_to_feature_names, id));
    return names;
}

std::vector<std::string> distinct_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& name : names)
        if (seen.insert(name).second) out.push_back(name);
    return out;
}

}  // namespace velmora
