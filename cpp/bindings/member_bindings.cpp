/*
 * Renders a member's parameters as signature text and converts a host call's positional and
 * keyword arguments into engine values, one by one.
 */
#include "bindings/member_bindings.hpp"

#include "shared/printed.hpp"

namespace velmora::bindings {

std::string signature_text(const Member& method) {
    std::string out = method.name() + "(";
    bool first = true, keywords = false;
    for (const Param& p : method.params()) {
        if (!first) out += ", ";
        first = false;
        // The bare star is written once, before the first keyword-only parameter: a, then
        // keyword-only b=1 and c=2, reads "(a, *, b=1, c=2)".
        if (p.keyword_only && !keywords) {
            out += "*, ";
            keywords = true;
        }
        out += (p.rest ? "*" : "") + p.name;
        if (p.default_value) out += "=" + py_repr(*p.default_value);
    }
    return out + ")";
}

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
