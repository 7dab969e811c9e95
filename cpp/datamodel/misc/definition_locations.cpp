/*
 * Finds the source locations of a feature or parameter by name, from positions stored in the
 * feature's meta. The parameter lookup falls back to the feature's whenever it finds nothing more
 * exact, and a null container or unknown feature gives an empty list, not an error.
 */
#include "datamodel/misc/definition_locations.hpp"

#include "datamodel/misc/location.hpp"

namespace velmora {

namespace {

// The result points into the feature's meta, so the caller must keep holding the feature while
// using it.
const Value* meta_entry(const Feature& f, const char* key) {
    if (!f.meta) return nullptr;
    return f.meta->get(Value(key));
}

}  // namespace

Value feature_name_to_location(std::string_view feature_name, const LocalFeatures* local_features) {
    FeaturePtr f = local_features ? local_features->get(feature_name) : nullptr;
    if (!f) return Value::list();
    const Value* info = meta_entry(*f, "position_info");
    return info ? position_info_to_locations(*info) : Value::list();
}

Value param_name_to_location(std::string_view feature_name, std::string_view param_name,
                             const LocalFeatures* local_features) {
    FeaturePtr f = local_features ? local_features->get(feature_name) : nullptr;
    if (!f) return Value::list();
    const Value* positions = meta_entry(*f, "param_positions");
    if (positions && positions->is_sequence()) {
        size_t index = 0;
        for (const auto& [k, v] : f->params->items()) {
            if (k.is_text() && k.as_str() == param_name) {
                if (index < positions->items().size()) {
                    Value locations = position_info_to_locations(positions->items()[index]);
                    if (!locations.items().empty()) return locations;
                }
                break;
            }
            // Counts every parameter, even one whose key is not text, to stay in step with
            // "param_positions". If that holds two entries, the third parameter has index 2 and
            // gets the feature's location.
            ++index;
        }
    }
    return feature_name_to_location(feature_name, local_features);
}

}  // namespace velmora
