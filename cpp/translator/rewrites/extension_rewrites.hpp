// Installs the extension, related-feature and external-call rewrites into
// the fetch driver, and the EXTEND output type into type inference.
#pragma once

namespace velmora {

void install_extension_rewrites();

}  // namespace velmora
