#include "translator/missing_argument.hpp"

#include <string>
#include <vector>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

void require_argument(std::string_view feature_name, std::string_view param, const LocalFeatures& local_features) {
    if (!get_feature_param(feature_name, param, local_features)->is_empty()) return;
    const std::string function = get_feature_function(feature_name, local_features);
    // Counted as the call is written: the positions up to the missing one,
    // and the last of them the call gives.
    int64_t expected = 0;
    int64_t given = 0;
    for (const std::string& position : get_function_positions(function)) {
        ++expected;
        if (position == param) break;
        if (!get_feature_param(feature_name, position, local_features)->is_empty()) given = expected;
    }
    throw invalid_argument_count(function, expected, given, feature_name_to_location(feature_name, &local_features),
                                 std::string(feature_name));
}

}  // namespace velmora
