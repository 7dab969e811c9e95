// Conversion between engine values and interpreter objects. Plain data is
// copied across; engine objects keep their identity; any other interpreter
// object travels inside the engine as an opaque handle.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string_view>
#include <typeinfo>

#include "shared/deep_copy.hpp"
#include "shared/host_container.hpp"
#include "shared/value.hpp"

namespace velmora::bindings {

namespace py = pybind11;

// Whether `type` is the class bound for the C++ class `cls` or derives from
// it: a walk of its MRO, where isinstance() goes through the metaclass's
// instance check. `bound` keeps the bound class once found (classes live as
// long as the interpreter).
bool derives_from_bound(PyTypeObject* type, const std::type_info& cls, PyTypeObject*& bound);

// The interpreter lock for a scope. Templates reach host values and host
// functions many times per rendering, mostly on a thread that already holds
// the lock: that case costs one check and nothing else.
class HostLock {
public:
    HostLock() {
        if (!holds_lock()) acquired_.emplace();
    }

private:
    static bool holds_lock() {
#if PY_VERSION_HEX >= 0x030D0000
        return PyThreadState_GetUnchecked() != nullptr;
#else
        return _PyThreadState_UncheckedGet() != nullptr;
#endif
    }
    std::optional<py::gil_scoped_acquire> acquired_;
};

// A name as an interned host text, made once per name: the host finds keys
// and attributes by such texts without hashing them again.
py::object interned_text(std::string_view name);

// A host module as an import would give it: taken from the module table when
// it is loaded (the usual case, without the import machinery), imported
// otherwise. A table entry of None makes the import refuse, as it would.
py::object loaded_module(const std::string& name);

// A host text of UTF-8 bytes, as a new reference, or null with the host's
// error set. Texts the engine hands out (SQL above all) are nearly always
// ASCII, which the host stores one byte per character: such a text is copied
// in place without the decoder's pass over it. Any other text is decoded
// strictly, so bytes that are not UTF-8 fail as they always did.
PyObject* new_host_text(std::string_view utf8);
// The UTF-8 bytes of a host text (a str). A text the encoder refuses (a lone
// surrogate) fails with the host's own UnicodeEncodeError, as encoding it
// in the host would, instead of the binding layer's generic cast failure.
std::string host_utf8(py::handle text);

Value to_value(py::handle h);
py::object from_value(const Value& v);
// The host form of a value a level of outputs holds: an engine map or list
// as a live view of itself, anything else as from_value gives it.
py::object held_output_form(const Value& v);
// An interpreter value as the engine holds it when identity matters: a list,
// dict or tuple stays the host's own object (lists and dicts are host
// containers), anything else converts as to_value does.
Value host_binding(py::handle h);

// Links an interpreter enumeration class to the engine's member table, so
// members convert both ways.
void register_enum_class(py::handle cls, const EnumInfo* info);
// The member table linked to `cls`, or null.
const EnumInfo* registered_enum_info(py::handle cls);

// An interpreter object held by the engine. A list or dict is a host
// container the engine may change in place.
class PyObjectValue final : public Object, public DeepCopyable, public HostContainer {
public:
    explicit PyObjectValue(py::object obj) : obj_(std::move(obj)) {}
    ~PyObjectValue() override;
    const py::object& object() const { return obj_; }
    std::string type_name() const override;
    std::string repr() const override;
    std::string str() const override;
    bool get_attr(std::string_view name, Value& out) const override;
    Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs) override;
    Value call(const ValueList& args, const Dict& kwargs) const override;
    bool iterate(ValueList& out) const override;
    bool get_item(const Value& key, Value& out) const override;
    bool truthy() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
    // The host's own deep copy of the object.
    Value deep_copy(DeepCopyMemo& memo) const override;
    const void* memo_identity() const override { return obj_.ptr(); }

    // Host container face.
    Shape shape() const override;
    size_t size() const override;
    ValueList keys() const override;
    bool lookup(const Value& key, Value& out) const override;
    bool has(const Value& key) const override;
    bool holds(const Value& key, const HostContainer& entry) const override;
    bool plain() const override;
    bool watch() override;
    void store(const Value& key, const Value& value) override;
    bool store_if_absent(const Value& key, const Value& value) override;
    bool store_text_if_absent(std::string_view key, const Value& value, bool recurring = true) override;
    Value store_new(const Value& key, Shape shape) override;
    Value store_new_outputs(const Value& key) override;
    void append(const Value& value) override;
    void append_joined(std::string_view first, char joint, std::string_view second) override;
    Value snapshot() const override;

private:
    py::object obj_;
};

// The interpreter object an engine object wraps, or null: a class check, not
// a cast (no class derives from PyObjectValue).
inline PyObjectValue* held_py_object(Object& object) {
    return typeid(object) == typeid(PyObjectValue) ? static_cast<PyObjectValue*>(&object) : nullptr;
}

// The container face of an interpreter object (for set_host_container_probe).
bool py_object_container_probe(Object& object, HostContainer*& out);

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
