/*
 * Folds the property maps of a request's USE statements into one fresh dict, passing over a
 * statement whose properties are not a dict.
 */
#include "actions/use_global_properties.hpp"

namespace velmora {

Value use_global_properties(const AntlrActions& actions) {
    Value merged = Value::dict();
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::USE_GLOBAL_PROPERTIES).actions) {
        const Value properties = action->get(Value("properties"));
        if (!properties.is_dict()) continue;
        for (const auto& [name, value] : properties.as_dict().items()) merged.as_dict().set(name, value);
    }
    return merged;
}

}  // namespace velmora
