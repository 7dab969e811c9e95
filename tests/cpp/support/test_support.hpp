// What several C++ test programs share: catching an engine error's code and
// message, and a registry store in memory that only reads.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "registry/store.hpp"
#include "shared/exceptions.hpp"

namespace velmora::testing_support {

// The code and message of the engine error `fn` raises; empty when it
// raises none.
inline std::pair<std::string, std::string> error_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EngineException& e) {
        return {e.code(), e.message()};
    }
    return {};
}

inline std::string code_of(const std::function<void()>& fn) { return error_of(fn).first; }

// Stored features in memory, counting by name the lookups asked of it;
// nothing here writes to the registry.
class ReadOnlyStore final : public RegistryStore {
public:
    std::map<std::string, FeaturePtr> features;
    std::map<std::string, int> gets, tests;

    FeaturePtr get_feature(const std::string& name) override {
        ++gets[name];
        auto it = features.find(name);
        return it == features.end() ? nullptr : it->second;
    }
    bool is_feature(const std::string& name) override {
        ++tests[name];
        return features.count(name) > 0;
    }
    FeatureOutcomes persist_features(const LocalFeaturesPtr&) override { return {}; }
    FeatureOutcomes drop_features(const Dict&) override { return {}; }
    FeatureOutcomes alter_features(const Dict&) override { return {}; }
    std::vector<std::string> get_downstream_of(const std::string&, int64_t) override { return {}; }
    void flush() override {}
    void commit() override {}
    void rollback() override {}
};

}  // namespace velmora::testing_support
