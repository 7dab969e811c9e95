// Storing a built feature in the request's container, refusing a statement
// that binds one input feature twice.
#pragma once

#include <string>
#include <unordered_map>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// Stores `feature` under `feature_name`, replacing what is stored there.
// With the test on, every feature the new one touches (the features a
// binding function binds, else its own name) is checked first: when
// everything that defines or binds it (the new feature, stored definitions
// of it, stored bindings of it) is an input or a binding, and one of these
// occurs twice, the UserException "DUPLICATE_BINDING_DEFINITION" names it
// and nothing is stored.
void set_local_feature_or_raise_if_exists(LocalFeatures& local_features, const std::string& feature_name,
                                          const FeaturePtr& feature, bool exception_if_exists = true);

// The same check for many features stored into one container in turn: what
// the stored bindings bind is indexed once, so each store costs the features
// it touches rather than a walk of the container. Every change to the
// container goes through `set` while the registrar lives.
class LocalRegistrar {
public:
    explicit LocalRegistrar(LocalFeatures& local_features);
    void set(const std::string& feature_name, const FeaturePtr& feature, bool exception_if_exists = true);

private:
    void index(const Feature& feature, int change);

    LocalFeatures& local_features_;
    // bound name -> the functions of the stored bindings that bind it, with
    // how many of each.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> binders_;
};

}  // namespace velmora
