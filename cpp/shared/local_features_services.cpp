/*
 * Keeps one process-wide set of callbacks and forwards calls to it. Each call copies the shared
 * pointer under the mutex and runs the callback after the lock is released, so a callback may use
 * these functions itself. Installing swaps the whole set, while calls already running finish on
 * the one they hold.
 */
#include "shared/local_features_services.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace velmora {

namespace {

std::mutex services_mutex;
std::shared_ptr<const LocalFeaturesServices>& installed() {
    // Starts as a set of empty functions, never a null pointer, so a call made before installation
    // reaches missing() instead of dereferencing null.
    static std::shared_ptr<const LocalFeaturesServices> services = std::make_shared<LocalFeaturesServices>();
    return services;
}

std::shared_ptr<const LocalFeaturesServices> current() {
    std::lock_guard<std::mutex> lock(services_mutex);
    return installed();
}

[[noreturn]] void missing(const char* what) {
    throw std::logic_error(std::string("the data model has not installed ") + what);
}

}  // namespace

void install_local_features_services(LocalFeaturesServices services) {
    std::lock_guard<std::mutex> lock(services_mutex);
    installed() = std::make_shared<const LocalFeaturesServices>(std::move(services));
}

bool is_local_features(const Value& value) {
    return value.is_object() && value.as_object()->type_name() == "LocalFeatures";
}

Value new_local_features() {
    auto s = current();
    if (!s->make_empty) missing("LocalFeatures");
    return s->make_empty();
}

Value local_features_to_readable_format(const Value& container) {
    auto s = current();
    if (!s->to_readable) missing("local_features_to_readable_format");
    return s->to_readable(container);
}

Value compare_local_features_readable(const Value& previous, const Value& current_snapshot) {
    auto s = current();
    if (!s->compare_readable) missing("compare_local_features_readable");
    return s->compare_readable(previous, current_snapshot);
}

}  // namespace velmora
