// What the request machinery needs of the data model's feature container
// (`LocalFeatures`). The container and its readable forms belong to the data
// model, which installs these services when it loads; the shared code only
// holds containers and hands them on.
#pragma once

#include <functional>

#include "shared/value.hpp"

namespace velmora {

struct LocalFeaturesServices {
    // A new, empty container.
    std::function<Value()> make_empty;
    // The readable snapshot of one container: feature name -> readable feature.
    std::function<Value(const Value& container)> to_readable;
    // Compares two readable snapshots, the previous one first: a map with
    // "has_changes", "added", "removed" and "modified".
    std::function<Value(const Value& previous, const Value& current)> compare_readable;
};

void install_local_features_services(LocalFeaturesServices services);

// A feature container: an engine object whose type is LocalFeatures.
bool is_local_features(const Value& value);

// Each throws std::logic_error while the data model has not installed the
// service.
Value new_local_features();
Value local_features_to_readable_format(const Value& container);
Value compare_local_features_readable(const Value& previous, const Value& current);

}  // namespace velmora
