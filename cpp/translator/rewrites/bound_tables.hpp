// The step between bindings or split external SQL sources and the source
// layer: gathering every outside read into one EXTERNAL_WITH_BINDINGS table (a
// lone binding is its own table). Installed into the fetch driver only where
// no other rewrite of that name is installed.
#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

void gather_bound_sources(LocalFeatures& local_features, LanguageEnum language);

void install_bound_source_fallbacks();

}  // namespace velmora
