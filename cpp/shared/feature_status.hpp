// The life-cycle rules of a stored feature's status: its rank, which statuses
// may still change freely, which changes are allowed and which fields a
// status requires.
#pragma once

#include <string>
#include <vector>

#include "shared/enums.hpp"

namespace velmora {

// True when `status` ranks strictly above `other_status`. The ranks run
// TMP < DEV < HARD_DEPRECATED < DEPRECATED < BETA < ACTIVE.
bool is_greater_than(FeatureStatusEnum status, FeatureStatusEnum other_status);

// TMP and DEV only.
bool is_mutable(FeatureStatusEnum status);

// Whether a feature in `status` may move to `new_status`. TMP and
// HARD_DEPRECATED may move nowhere, and no status may "move" to itself.
bool is_transition_allowed(FeatureStatusEnum status, FeatureStatusEnum new_status);

// The fields a feature must fill in `status`, as a new list.
std::vector<std::string> required_fields(FeatureStatusEnum status);

}  // namespace velmora
