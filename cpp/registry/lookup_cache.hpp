// What the feature lookup reads from the registry store bound to the
// request, fetched once per request: a stored feature costs one round trip to
// the store however often the request asks for it.
//
// The answers are kept in the request context (`cv_registry_lookups`) for
// the store and identity bound when they were fetched; binding another store
// or identity, or resetting the context, starts afresh. A name the store
// does not hold is asked again at the next question, so a feature stored
// during the request is found.
#pragma once

#include <string>

#include "datamodel/expr_and_features/feature.hpp"

namespace velmora {

// The stored feature of that name: a copy of the one the store built on the
// first question, so that each caller gets a feature of its own, as from the
// store itself. Null when no store is bound or it holds no complete feature
// of that name. The store's errors pass unchanged.
FeaturePtr fetch_stored_feature(const std::string& name);

// Whether the bound store holds a definition of that name; false when no
// store is bound.
bool is_stored_feature(const std::string& name);

// Forgets what the request has fetched, for a caller that changed the store.
void forget_registry_lookups();

}  // namespace velmora
