// The steps between bindings or external SQL sources and the source layer:
// splitting EXTERNAL_SQL / EXTERNAL_VIEW into a query and an extract feature,
// and gathering every outside read into one EXTERNAL_WITH_BINDINGS table (a
// lone binding is its own table). Installed into the fetch driver only where
// no other rewrite of those names is installed.
#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

void split_external_sources(LocalFeatures& local_features);
void gather_bound_sources(LocalFeatures& local_features, LanguageEnum language);

void install_bound_source_fallbacks();

}  // namespace velmora
