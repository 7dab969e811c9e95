// Conversion between engine values and interpreter objects. Plain data is
// copied across; engine objects keep their identity; any other interpreter
// object travels inside the engine as an opaque handle.
#pragma once

#include <pybind11/pybind11.h>

#include "shared/deep_copy.hpp"
#include "shared/value.hpp"

namespace velmora::bindings {

namespace py = pybind11;

Value to_value(py::handle h);
py::object from_value(const Value& v);

// Links an interpreter enumeration class to the engine's member table, so
// members convert both ways.
void register_enum_class(py::handle cls, const EnumInfo* info);
// The member table linked to `cls`, or null.
const EnumInfo* registered_enum_info(py::handle cls);

// An interpreter object held by the engine.
class PyObjectValue : public Object, public DeepCopyable {
public:
    explicit PyObjectValue(py::object obj) : obj_(std::move(obj)) {}
    ~PyObjectValue() override;
    const py::object& object() const { return obj_; }
    std::string type_name() const override;
    std::string repr() const override;
    std::string str() const override;
    bool get_attr(std::string_view name, Value& out) const override;
    Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs) override;
    bool truthy() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
    // The host's own deep copy of the object.
    Value deep_copy(DeepCopyMemo& memo) const override;
    const void* memo_identity() const override { return obj_.ptr(); }

private:
    py::object obj_;
};

}  // namespace velmora::bindings

namespace pybind11::detail {
template <>
struct type_caster<velmora::Value> {
    PYBIND11_TYPE_CASTER(velmora::Value, const_name("object"));
    bool load(handle src, bool) {
        value = velmora::bindings::to_value(src);
        return true;
    }
    static handle cast(const velmora::Value& v, return_value_policy, handle) {
        return velmora::bindings::from_value(v).release();
    }
};
}  // namespace pybind11::detail
