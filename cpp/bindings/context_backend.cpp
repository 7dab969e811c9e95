#include "bindings/context_backend.hpp"

#include <vector>

#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "shared/deferred_text.hpp"
#include "shared/request_context.hpp"

namespace velmora::bindings {

namespace {

// Engine-owned bindings are stored as capsules around the engine value, so
// that contexts which share a binding share the very same engine object.
constexpr const char* kCapsuleName = "velmora.context_value";

void destroy_capsule(PyObject* capsule) { delete static_cast<Value*>(PyCapsule_GetPointer(capsule, kCapsuleName)); }

py::object engine_capsule(Value value) {
    auto* held = new Value(std::move(value));
    PyObject* capsule = PyCapsule_New(held, kCapsuleName, &destroy_capsule);
    if (!capsule) {
        delete held;
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(capsule);
}

const Value* capsule_value(PyObject* obj) {
    if (!PyCapsule_CheckExact(obj) || !PyCapsule_IsValid(obj, kCapsuleName)) return nullptr;
    return static_cast<const Value*>(PyCapsule_GetPointer(obj, kCapsuleName));
}

py::object stored_form(const ContextVar& var, const Value& value) {
    if (var.owner() == ContextOwner::HOST) return from_value(value);
    return engine_capsule(value);
}

struct PyTokenState final : ContextToken::State {
    explicit PyTokenState(PyObject* t) : token(t) {}
    ~PyTokenState() override {
        if (!Py_IsInitialized()) return;
        HostLock gil;
        Py_XDECREF(token);
    }
    PyObject* token;
};

// Per variable, how often the calling thread changed its binding. A binding
// changes only by a write in the thread whose current context it is, or by
// that thread switching contexts (which the thread state counts itself).
BindingWrites& thread_writes() {
    thread_local BindingWrites writes;
    return writes;
}

class PyContextBackend final : public ContextBackend {
public:
    // The interpreter variable of `var`, made on first use. Needs the GIL.
    PyObject* py_var(const ContextVar& var) {
        if (vars_.size() <= var.index()) vars_.resize(var.index() + 1, nullptr);
        PyObject*& slot = vars_[var.index()];
        if (!slot) {
            py::object default_value = stored_form(var, var.default_value());
            // Kept for the life of the process, like the engine variable.
            slot = PyContextVar_New(var.name().c_str(), default_value.ptr());
            if (!slot) throw py::error_already_set();
        }
        return slot;
    }

    // The engine reads and writes its variables many times per request,
    // nearly always on a thread that holds the interpreter lock already.
    Value load(const ContextVar& var) override {
        HostLock gil;
        PyObject* out = nullptr;
        if (PyContextVar_Get(py_var(var), nullptr, &out) < 0) throw py::error_already_set();
        py::object held = py::reinterpret_steal<py::object>(out);
        if (const Value* v = capsule_value(out)) return *v;
        // A host-owned binding stays the host's own object where it is a
        // container (lists and maps are changed in place).
        return var.owner() == ContextOwner::HOST ? host_binding(held) : to_value(held);
    }

    // Binds the host form of `value` in the calling context; the caller holds
    // the lock and owns the returned token.
    PyObject* bind(const ContextVar& var, const Value& value) {
        py::object stored = stored_form(var, value);
        PyObject* token = PyContextVar_Set(py_var(var), stored.ptr());
        thread_writes().wrote(var);
        if (!token) throw py::error_already_set();
        return token;
    }

    ContextToken store(const ContextVar& var, Value value) override {
        HostLock gil;
        return ContextToken(&var, std::make_shared<PyTokenState>(bind(var, value)));
    }

    void assign(const ContextVar& var, Value value) override {
        HostLock gil;
        Py_DECREF(bind(var, value));
    }

    void restore(const ContextVar& var, const ContextToken& token) override {
        auto* state = dynamic_cast<PyTokenState*>(token.state().get());
        if (!state) throw py::value_error("the token was not made by this storage");
        HostLock gil;
        int failed = PyContextVar_Reset(py_var(var), state->token);
        thread_writes().wrote(var);
        if (failed < 0) throw py::error_already_set();
    }

    // Without the interpreter lock the thread's context cannot be read, so
    // there is no mark then.
    std::optional<ContextStamp> stamp(const ContextVar& var) override {
        PyThreadState* ts = PyThreadState_GetUnchecked();
        if (!ts) return std::nullopt;
        ContextStamp out;
        out.interpreter = static_cast<uint64_t>(PyInterpreterState_GetID(ts->interp));
        out.context = ts->id;
        out.context_version = ts->context_ver;
        out.writes = thread_writes().of(var);
        return out;
    }

    bool stamps(const ContextVar* const* vars, size_t count, ContextStamp* out) override {
        PyThreadState* ts = PyThreadState_GetUnchecked();
        if (!ts) return false;
        const auto interpreter = static_cast<uint64_t>(PyInterpreterState_GetID(ts->interp));
        const BindingWrites& writes = thread_writes();
        for (size_t i = 0; i < count; ++i) {
            out[i].interpreter = interpreter;
            out[i].context = ts->id;
            out[i].context_version = ts->context_ver;
            out[i].writes = writes.of(*vars[i]);
        }
        return true;
    }

private:
    std::vector<PyObject*> vars_;
};

PyContextBackend& backend() {
    // Never destroyed: its interpreter variables must outlive every context.
    static auto* b = new PyContextBackend();
    return *b;
}

class ContextVariable {
public:
    explicit ContextVariable(const ContextVar& var) : var_(&var) {}
    const std::string& name() const { return var_->name(); }

    py::object get(const py::args& args) const {
        if (args.size() > 1)
            throw py::type_error("get expected at most 1 argument, got " + std::to_string(args.size()));
        PyObject* fallback = args.empty() ? nullptr : args[0].ptr();
        PyObject* out = nullptr;
        if (PyContextVar_Get(backend().py_var(*var_), fallback, &out) < 0) throw py::error_already_set();
        py::object held = py::reinterpret_steal<py::object>(out);
        if (out == nullptr) throw py::key_error(var_->name());
        // The base containers hold the features a deferred output reads,
        // which the host may then change.
        if (var_ == &cv_local_features_bases) write_pending_texts();
        if (const Value* v = capsule_value(out)) return from_value(*v);
        return held;
    }

    py::object set(py::object value) const {
        py::object stored = var_->owner() == ContextOwner::HOST ? value : engine_capsule(to_value(value));
        PyObject* token = PyContextVar_Set(backend().py_var(*var_), stored.ptr());
        thread_writes().wrote(*var_);
        if (!token) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(token);
    }

    void reset(py::handle token) const {
        int failed = PyContextVar_Reset(backend().py_var(*var_), token.ptr());
        thread_writes().wrote(*var_);
        if (failed < 0) throw py::error_already_set();
    }

private:
    const ContextVar* var_;
};

void bind(py::module_& core) {
    set_context_backend(&backend());
    set_host_container_probe(&py_object_container_probe);
    py::module_ shared = submodule(core, "shared");
    py::class_<ContextVariable>(shared, "ContextVariable")
        .def_property_readonly("name", &ContextVariable::name)
        .def("get", &ContextVariable::get)
        .def("set", &ContextVariable::set, py::arg("value"))
        .def("reset", &ContextVariable::reset, py::arg("token"))
        .def("__repr__",
             [](const ContextVariable& v) { return "<ContextVariable name=" + py::repr(py::str(v.name())).cast<std::string>() + ">"; });
    py::class_<ContextScope>(shared, "ContextScope")
        .def("__enter__", [](ContextScope& s) { s.enter(); })
        .def("__exit__", [](ContextScope& s, const py::args&) {
            s.exit();
            return false;
        });
}

}  // namespace

void bind_context_backend(py::module_& core) { bind(core); }

Value host_object(py::handle obj) {
    if (obj.is_none()) return Value();
    return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(obj)));
}

py::object context_variable(const ContextVar& var) { return py::cast(ContextVariable(var)); }

void ContextScope::enter() {
    if (entered_) throw std::runtime_error("a scope is entered once");
    entered_ = true;
    token_ = var_->set(value_);
}

void ContextScope::exit() {
    if (!token_) throw std::runtime_error("the scope was not entered");
    var_->reset(*token_);
}

}  // namespace velmora::bindings
