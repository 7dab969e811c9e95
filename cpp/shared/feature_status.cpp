/*
 * Answers questions about feature statuses from two separate tables, one of ranks and one of
 * allowed changes. Neither is derived from the other: ACTIVE may move to DEPRECATED although that
 * lowers the rank from 5 to 3.
 */
#include "shared/feature_status.hpp"

#include <algorithm>

namespace velmora {

namespace {

using S = FeatureStatusEnum;

int rank(S status) {
    switch (status) {
        case S::TMP: return 0;
        case S::DEV: return 1;
        case S::HARD_DEPRECATED: return 2;
        case S::DEPRECATED: return 3;
        case S::BETA: return 4;
        case S::ACTIVE: return 5;
    }
    // Reached only by a value outside the six enumerators, which then ranks below TMP.
    return -1;
}

std::vector<S> allowed_new_statuses(S status) {
    switch (status) {
        // HARD_DEPRECATED is not in this list: a DEV feature gets there only through DEPRECATED.
        case S::DEV: return {S::BETA, S::ACTIVE, S::DEPRECATED};
        case S::BETA: return {S::ACTIVE, S::DEPRECATED};
        case S::ACTIVE: return {S::DEPRECATED};
        case S::DEPRECATED: return {S::HARD_DEPRECATED};
        // No change is allowed out of these two: asked about them, the rule
        // answers false instead of failing.
        case S::TMP:
        case S::HARD_DEPRECATED: return {};
    }
    return {};
}

}  // namespace

bool is_greater_than(FeatureStatusEnum status, FeatureStatusEnum other_status) {
    return rank(status) > rank(other_status);
}

bool is_mutable(FeatureStatusEnum status) { return status == S::TMP || status == S::DEV; }

bool is_transition_allowed(FeatureStatusEnum status, FeatureStatusEnum new_status) {
    std::vector<S> allowed = allowed_new_statuses(status);
    return std::find(allowed.begin(), allowed.end(), new_status) != allowed.end();
}

std::vector<std::string> required_fields(FeatureStatusEnum status) {
    // Statuses that may still change freely demand nothing; the other four need all three fields.
    if (is_mutable(status)) return {};
    return {"owner", "notification_email", "description"};
}

}  // namespace velmora
