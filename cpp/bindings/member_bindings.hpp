// The host's view of the typed core: arguments converted strictly through the
// codecs of the member tables, and host properties and methods made from a
// class's member table, so that a member declared once reaches templates and
// the host alike.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/container_views.hpp"
#include "bindings/value_caster.hpp"
#include "shared/members.hpp"
#include "shared/value_codec.hpp"

namespace velmora::bindings {

namespace py = pybind11;

// A host argument as the C++ type T, refused as "<label> must be ..., not ..."
// otherwise. The same codec converts T for member tables.
template <class T>
T arg(const Value& v, std::string_view label) {
    return Codec<T>::from(v, ArgSite{label});
}

template <class T>
T arg(py::handle h, std::string_view label) {
    return arg<T>(to_value(h), label);
}

// A list of texts.
using Names = std::vector<std::string>;

// A member's value for the host: a live view when it is the object's own
// container, else the plain conversion.
inline py::object host_value(const Member& member, const Value& v) {
    return member.shares_state() ? view_of(v) : from_value(v);
}

// "name(a, b=1, *, c=None)": how a method's parameters read, for its doc.
std::string signature_text(const Member& method);

// Positional and keyword arguments of a host call as engine values.
ValueList argument_values(const py::args& args);
Dict keyword_values(const py::kwargs& kwargs);

// Defines on `cls` a property for each attribute and a method for each method
// that `table` declares itself (inherited entries are the base class's), but
// for the names in `bound_elsewhere`, which the caller binds with host
// conversions of its own.
template <class Cls>
void bind_members(Cls& cls, const MemberTable& table, std::initializer_list<std::string_view> bound_elsewhere = {}) {
    using C = typename Cls::type;
    for (const Member& m : table.entries()) {
        if (m.inherited()) continue;
        bool skipped = false;
        for (std::string_view name : bound_elsewhere) skipped = skipped || name == m.name();
        if (skipped) continue;
        const Member* member = &m;
        if (m.is_method()) {
            cls.def(
                m.name().c_str(),
                [member](C& self, const py::args& args, const py::kwargs& kwargs) {
                    return host_value(*member, member->call(self, argument_values(args), keyword_values(kwargs)));
                },
                py::doc(signature_text(m).c_str()));
            continue;
        }
        auto getter = [member](const C& self) { return host_value(*member, member->get(self)); };
        if (m.writable())
            cls.def_property(m.name().c_str(), getter,
                             [member](C& self, py::handle v) { member->set(self, to_value(v)); });
        else
            cls.def_property_readonly(m.name().c_str(), getter);
    }
}

}  // namespace velmora::bindings
