// Per-request state: variables with one binding per execution context.
//
// A context is a thread by default. The host may install a storage of its
// own (the Python host keeps every variable in an interpreter context
// variable, so that each asynchronous task has its own bindings); the
// engine code reads and writes through `ContextVar` either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

class ContextVar;

// Who fills a variable. A storage that can hold host objects natively keeps
// host-owned bindings in the host's own form, so the host gets back exactly
// the object it bound. The maps the engine writes in place but the host may
// bind and read as its own (the output data, the base containers) are
// host-owned too.
enum class ContextOwner { ENGINE, HOST };

// Restores the binding a variable had before one `set`. Valid once, and
// only in the context that made it.
class ContextToken {
public:
    struct State {
        virtual ~State() = default;
    };
    ContextToken() = default;
    ContextToken(const ContextVar* var, std::shared_ptr<State> state) : var_(var), state_(std::move(state)) {}
    const ContextVar* var() const { return var_; }
    const std::shared_ptr<State>& state() const { return state_; }

private:
    const ContextVar* var_ = nullptr;
    std::shared_ptr<State> state_;
};

// A mark of one variable's binding in the calling context. Two equal marks
// taken in the same thread mean the binding has not changed in between, so a
// reader may keep what it derived from the binding instead of loading it
// again. Marks are compared only within one thread.
struct ContextStamp {
    uint64_t backend = 0;
    uint64_t interpreter = 0;
    uint64_t context = 0;
    uint64_t context_version = 0;
    uint64_t writes = 0;
    bool operator==(const ContextStamp&) const = default;
};

class ContextVar;

// How often each variable's binding was changed, for the stamps of a storage
// that counts its own writes (one count per variable, in one context).
class BindingWrites {
public:
    void wrote(const ContextVar& var);
    uint64_t of(const ContextVar& var) const;

private:
    std::vector<uint64_t> counts_;
};

// Where the bindings live.
class ContextBackend {
public:
    virtual ~ContextBackend() = default;
    // The binding of `var` in the calling context, or its default.
    virtual Value load(const ContextVar& var) = 0;
    virtual ContextToken store(const ContextVar& var, Value value) = 0;
    // A store whose token nobody keeps (most writes): a storage may skip
    // making the token's state.
    virtual void assign(const ContextVar& var, Value value) { store(var, std::move(value)); }
    // Throws ValueError when the token is used a second time or in another context.
    virtual void restore(const ContextVar& var, const ContextToken& token) = 0;
    // The mark of `var` in the calling context, or nothing when the storage
    // cannot tell cheaply (the reader then loads the binding).
    virtual std::optional<ContextStamp> stamp(const ContextVar&) { return std::nullopt; }
    // The marks of `count` variables at once into `out`; false, with `out`
    // left unspecified, when the storage cannot tell one of them.
    virtual bool stamps(const ContextVar* const* vars, size_t count, ContextStamp* out);
};

// Installs the storage of bindings; null returns to per-thread storage. The
// caller keeps the backend alive while it is installed.
void set_context_backend(ContextBackend* backend);

class ContextVar {
public:
    // Variables are process-wide objects, defined once at namespace scope.
    ContextVar(std::string name, ContextOwner owner, Value default_value = Value());
    ContextVar(const ContextVar&) = delete;
    ContextVar& operator=(const ContextVar&) = delete;

    const std::string& name() const { return name_; }
    ContextOwner owner() const { return owner_; }
    // Position among all variables, for storages that index them.
    size_t index() const { return index_; }
    // One object for every context that has bound nothing.
    const Value& default_value() const { return default_; }

    Value get() const;
    ContextToken set(Value value) const;
    // set() for a caller that never resets to the earlier binding.
    void assign(Value value) const;
    void reset(const ContextToken& token) const;
    std::optional<ContextStamp> stamp() const;
    // The marks of several variables, taken together (the calling context
    // is read once for all): false when one cannot be had.
    template <size_t N>
    static bool stamps(const ContextVar* const (&vars)[N], ContextStamp (&out)[N]) {
        return stamps(vars, N, out);
    }
    static bool stamps(const ContextVar* const* vars, size_t count, ContextStamp* out);

private:
    std::string name_;
    ContextOwner owner_;
    Value default_;
    size_t index_;
};

// Every variable, in order of creation.
const std::vector<const ContextVar*>& all_context_vars();

// Binds a variable for the lifetime of the guard and restores the earlier
// binding when the guard goes, also when it goes by an error.
class ContextBinding {
public:
    ContextBinding(const ContextVar& var, Value value) : var_(var), token_(var.set(std::move(value))) {}
    // A failed restore must not escape a destructor (that would end the
    // process while an error unwinds); it is logged instead.
    ~ContextBinding();
    ContextBinding(const ContextBinding&) = delete;
    ContextBinding& operator=(const ContextBinding&) = delete;

private:
    const ContextVar& var_;
    ContextToken token_;
};

}  // namespace velmora
