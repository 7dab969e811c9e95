// Where the features of a request hold credentials: the text parameters of
// a source connection or an HTTP call that are credentials (a password, an
// address with its password, headers with a token), and the fields of a ROW
// of headers such a parameter names. Whatever shows, stores or writes a
// feature's values out reads them here.
#pragma once

#include <functional>
#include <string>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

// A source connection, or a call (EXTERNAL_HTTP) that may carry credentials
// of its own in its parameters.
bool may_hold_credential_params(const std::string& function);

struct CredentialSlot {
    const std::string& feature_name;
    const std::string& parameter;
    const std::string& field;  // the ROW field; empty for the parameter itself
    const std::string& secret;
    bool whole;  // the name it goes with names a credential
};

// Calls `fn` for each credential of the feature, when its function may hold
// one; the ROWs it names are looked up in `features` (when given), else
// among its own unnamed dependencies (a feature as read from the registry).
void for_each_credential_slot(const Feature& feature, const LocalFeatures* features,
                              const std::function<void(const CredentialSlot&)>& fn);

}  // namespace velmora
