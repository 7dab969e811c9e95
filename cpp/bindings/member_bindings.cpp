#include "bindings/member_bindings.hpp"

namespace velmora::bindings {

ValueList argument_values(const py::args& args) {
    ValueList out;
    out.reserve(args.size());
    for (auto a : args) out.push_back(to_value(a));
    return out;
}

Dict keyword_values(const py::kwargs& kwargs) {
    Dict out;
    for (auto [k, v] : kwargs) out.set(Value(k.cast<std::string>()), to_value(v));
    return out;
}

}  // namespace velmora::bindings
