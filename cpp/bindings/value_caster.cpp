#include "bindings/value_caster.hpp"

#include <pybind11/stl.h>

#include <unordered_map>

#include "bindings/container_views.hpp"

namespace velmora::bindings {

namespace {
std::unordered_map<PyObject*, const EnumInfo*>& enum_by_class() {
    static std::unordered_map<PyObject*, const EnumInfo*> m;
    return m;
}
std::unordered_map<const EnumInfo*, py::object>& class_by_enum() {
    // Leaked on purpose: classes live as long as the interpreter.
    static auto* m = new std::unordered_map<const EnumInfo*, py::object>();
    return *m;
}
}  // namespace

void register_enum_class(py::handle cls, const EnumInfo* info) {
    enum_by_class()[cls.ptr()] = info;
    class_by_enum()[info] = py::reinterpret_borrow<py::object>(cls);
}

const EnumInfo* registered_enum_info(py::handle cls) {
    auto it = enum_by_class().find(cls.ptr());
    return it == enum_by_class().end() ? nullptr : it->second;
}

namespace {

// Containers already converted during one call, so that a container reached
// again (shared or self-containing) maps to the same engine container.
using Memo = std::unordered_map<PyObject*, Value>;

Value to_value_memo(py::handle h, Memo& memo);

}  // namespace

Value to_value(py::handle h) {
    Memo memo;
    return to_value_memo(h, memo);
}

namespace {

Value to_value_memo(py::handle h, Memo& memo) {
    if (h.is_none()) return Value();
    if (PyBool_Check(h.ptr())) return Value(h.ptr() == Py_True);
    auto it = enum_by_class().find(reinterpret_cast<PyObject*>(Py_TYPE(h.ptr())));
    if (it != enum_by_class().end()) {
        int idx = it->second->index_of(py::str(h.attr("name")).cast<std::string>());
        if (idx >= 0) return Value(EnumMember{it->second, idx});
    }
    if (PyLong_Check(h.ptr())) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(h.ptr(), &overflow);
        if (!overflow) return Value(v);
        return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(h)));
    }
    if (PyFloat_Check(h.ptr())) return Value(PyFloat_AsDouble(h.ptr()));
    if (PyUnicode_Check(h.ptr())) return Value(h.cast<std::string>());
    if (PyList_Check(h.ptr()) || PyTuple_Check(h.ptr()) || PyDict_Check(h.ptr())) {
        auto seen = memo.find(h.ptr());
        if (seen != memo.end()) return seen->second;
    }
    if (PyList_Check(h.ptr()) || PyTuple_Check(h.ptr())) {
        Value out = PyTuple_Check(h.ptr()) ? Value::tuple() : Value::list();
        memo.emplace(h.ptr(), out);
        for (auto item : h) out.items().push_back(to_value_memo(item, memo));
        return out;
    }
    if (PyDict_Check(h.ptr())) {
        Value d = Value::dict();
        memo.emplace(h.ptr(), d);
        for (auto [k, v] : h.cast<py::dict>()) d.as_dict().set(to_value_memo(k, memo), to_value_memo(v, memo));
        return d;
    }
    if (auto viewed = viewed_container(h)) return *viewed;
    if (py::isinstance<Object>(h)) return Value(h.cast<std::shared_ptr<Object>>());
    return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(h)));
}

}  // namespace

py::object from_value(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::None: return py::none();
        case K::Bool: return py::bool_(v.as_bool());
        case K::Int: return py::int_(v.as_int());
        case K::Float: return py::float_(v.as_double());
        case K::Str: return py::str(v.as_str());
        case K::Enum: {
            auto it = class_by_enum().find(v.as_enum().info);
            if (it != class_by_enum().end()) return it->second[py::str(v.as_enum().name())];
            return py::str(v.as_str());
        }
        case K::List: {
            py::list out;
            for (const auto& item : v.items()) out.append(from_value(item));
            return std::move(out);
        }
        case K::Tuple: {
            const auto& items = v.items();
            py::tuple out(items.size());
            for (size_t i = 0; i < items.size(); ++i) out[i] = from_value(items[i]);
            return std::move(out);
        }
        case K::Dict: {
            py::dict out;
            for (const auto& [k, val] : v.as_dict().items()) out[from_value(k)] = from_value(val);
            return std::move(out);
        }
        case K::Object: {
            if (auto* p = dynamic_cast<PyObjectValue*>(v.as_object().get())) return p->object();
            return py::cast(v.as_object());
        }
    }
    return py::none();
}

// ---------------------------------------------------------------- PyObjectValue

PyObjectValue::~PyObjectValue() {
    if (!Py_IsInitialized()) {
        obj_.release();  // the interpreter is gone; nothing left to free
        return;
    }
    py::gil_scoped_acquire gil;
    obj_ = py::object();
}

std::string PyObjectValue::type_name() const {
    py::gil_scoped_acquire gil;
    return py::str(py::type::handle_of(obj_).attr("__name__")).cast<std::string>();
}

std::string PyObjectValue::repr() const {
    py::gil_scoped_acquire gil;
    return py::repr(obj_).cast<std::string>();
}

std::string PyObjectValue::str() const {
    py::gil_scoped_acquire gil;
    return py::str(obj_).cast<std::string>();
}

bool PyObjectValue::get_attr(std::string_view name, Value& out) const {
    py::gil_scoped_acquire gil;
    std::string n(name);
    if (!py::hasattr(obj_, n.c_str())) return false;
    out = to_value(obj_.attr(n.c_str()));
    return true;
}

Value PyObjectValue::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    py::gil_scoped_acquire gil;
    std::string n(name);
    py::tuple pargs(args.size());
    for (size_t i = 0; i < args.size(); ++i) pargs[i] = from_value(args[i]);
    py::dict pkw;
    for (const auto& [k, v] : kwargs.items()) pkw[py::str(k.as_str())] = from_value(v);
    return to_value(obj_.attr(n.c_str())(*pargs, **pkw));
}

bool PyObjectValue::truthy() const {
    py::gil_scoped_acquire gil;
    return py::bool_(obj_);
}

bool PyObjectValue::equals(const Object& other) const {
    auto* o = dynamic_cast<const PyObjectValue*>(&other);
    if (!o) return false;
    py::gil_scoped_acquire gil;
    return obj_.equal(o->obj_);
}

size_t PyObjectValue::hash() const {
    py::gil_scoped_acquire gil;
    return static_cast<size_t>(py::hash(obj_));
}

Value PyObjectValue::deep_copy(DeepCopyMemo& memo) const {
    py::gil_scoped_acquire gil;
    Value copy(std::make_shared<PyObjectValue>(py::module_::import("copy").attr("deepcopy")(obj_)));
    memo.copies.emplace(memo_identity(), copy);
    return copy;
}

}  // namespace velmora::bindings
