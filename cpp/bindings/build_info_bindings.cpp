// How this module was built, for the benchmarks to say what they measured.
// The build passes the settings to this file alone, so changing them
// recompiles nothing else.
#include "bindings/binding_registry.hpp"

#ifndef VELMORA_BUILD_TYPE
#define VELMORA_BUILD_TYPE ""
#endif
#ifndef VELMORA_BUILD_PGO
#define VELMORA_BUILD_PGO ""
#endif
#ifndef VELMORA_BUILD_LTO
#define VELMORA_BUILD_LTO 0
#endif

namespace velmora::bindings {

void bind_build_info(py::module_& core) {
    py::dict info;
    info["build_type"] = VELMORA_BUILD_TYPE;
    // "use" when the code was optimised with profile counts; "generate" in the counting build.
    info["profile_guided"] = VELMORA_BUILD_PGO;
    info["link_time_optimisation"] = static_cast<bool>(VELMORA_BUILD_LTO);
    core.attr("build_info") = info;
}

}  // namespace velmora::bindings
