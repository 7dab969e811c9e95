/*
 * Routes every read and write of a context variable to the storage in force, which is a per-thread
 * slot table unless the host has installed another. Each variable registers itself on
 * construction, and its index there selects its slot and its write count. A write returns a token
 * holding the earlier binding, which a reset or a ContextBinding guard puts back. Stamps join the
 * storage's installation count with the variable's write count, so a reader can tell that a
 * binding is unchanged without loading it.
 */
#include "shared/context_var.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "shared/errors.hpp"
#include "shared/log.hpp"

namespace velmora {

namespace {

// Twice the number of storages installed (odd during an installation); part
// of every stamp.
std::atomic<uint64_t> installed_backends{0};

// A function-local static, so the list exists before the first variable registers, whatever order
// the source files' globals are initialised in. Appending takes no lock.
std::vector<const ContextVar*>& registry() {
    static std::vector<const ContextVar*> vars;
    return vars;
}

// Each thread is one context; its bindings live as long as the thread.
class ThreadBackend final : public ContextBackend {
public:
    struct Bindings {
        // An empty slot means unbound and reads as the default, which differs from a slot bound to
        // a none Value.
        std::vector<std::optional<Value>> slots;
        BindingWrites writes;  // by this thread, per variable
    };
    struct TokenState final : ContextToken::State {
        // Compared by address only, to tell whether the token belongs to the calling thread.
        const Bindings* context = nullptr;
        std::optional<Value> previous;
        bool used = false;
    };

    Value load(const ContextVar& var) override {
        Bindings& b = bindings();
        if (var.index() < b.slots.size() && b.slots[var.index()]) return *b.slots[var.index()];
        return var.default_value();
    }

    ContextToken store(const ContextVar& var, Value value) override {
        Bindings& b = bindings();
        // Slots grow on first write. With 2 slots, storing index 5 resizes to 6 and saves an empty
        // previous, so a later restore makes the variable unbound again.
        if (b.slots.size() <= var.index()) b.slots.resize(var.index() + 1);
        auto state = std::make_shared<TokenState>();
        state->context = &b;
        state->previous = std::move(b.slots[var.index()]);
        b.slots[var.index()] = std::move(value);
        b.writes.wrote(var);
        return ContextToken(&var, state);
    }

    void restore(const ContextVar& var, const ContextToken& token) override {
        // A token made under another storage carries another State type, so the cast yields null
        // and the token is refused.
        auto* state = dynamic_cast<TokenState*>(token.state().get());
        if (!state || token.var() != &var) throw ValueError("the token was created by a different variable");
        if (state->used) throw ValueError("the token of " + var.name() + " has already been used once");
        Bindings& b = bindings();
        if (state->context != &b) throw ValueError("the token of " + var.name() + " was created in a different context");
        if (b.slots.size() <= var.index()) b.slots.resize(var.index() + 1);
        // All checks come before this point, so a refused token changes neither the binding nor
        // its own state. The used flag sits in the shared state, so copies of one token count as
        // the same token.
        b.slots[var.index()] = state->previous;
        // A restore counts as a write: from count 3, a set gives 4 and the reset 5, so stamps
        // taken before the set no longer match although the old value is back.
        b.writes.wrote(var);
        state->used = true;
    }

    std::optional<ContextStamp> stamp(const ContextVar& var) override {
        ContextStamp out;
        out.writes = bindings().writes.of(var);
        return out;
    }

private:
    static Bindings& bindings() {
        thread_local Bindings b;
        return b;
    }
};

ThreadBackend thread_backend;
std::atomic<ContextBackend*> current_backend{&thread_backend};

}  // namespace

void set_context_backend(ContextBackend* backend) {
    // Odd while the storage changes: stamps taken meanwhile are refused, and
    // no stamp taken under the storage before matches one taken after.
    static std::mutex installing;
    // Two overlapping installations would make the counter even (0, 1, 2) while the storage was
    // still changing, and stamps would be accepted too early.
    std::lock_guard lock(installing);
    installed_backends.fetch_add(1);
    current_backend.store(backend ? backend : &thread_backend);
    installed_backends.fetch_add(1);
}

// The index is the list's size before this variable is appended, so it equals the variable's
// position.
ContextVar::ContextVar(std::string name, ContextOwner owner, Value default_value)
    : name_(std::move(name)), owner_(owner), default_(std::move(default_value)), index_(registry().size()) {
    registry().push_back(this);
}

Value ContextVar::get() const { return current_backend.load()->load(*this); }

ContextToken ContextVar::set(Value value) const { return current_backend.load()->store(*this, std::move(value)); }

void ContextVar::assign(Value value) const { current_backend.load()->assign(*this, std::move(value)); }

void ContextVar::reset(const ContextToken& token) const {
    // Checked here so that the rule holds for every storage; a default-constructed token has a
    // null variable and fails too.
    if (token.var() != this) throw ValueError("the token was created by a different variable than " + name_);
    current_backend.load()->restore(*this, token);
}

void BindingWrites::wrote(const ContextVar& var) {
    if (counts_.size() <= var.index()) counts_.resize(var.index() + 1, 0);
    ++counts_[var.index()];
}

uint64_t BindingWrites::of(const ContextVar& var) const {
    return var.index() < counts_.size() ? counts_[var.index()] : 0;
}

// The counter is read before and after the storage is asked. If it was 4 and an installation has
// begun or finished meanwhile, it reads 5 or 6 and the stamp is dropped.
std::optional<ContextStamp> ContextVar::stamp() const {
    uint64_t epoch = installed_backends.load();
    if (epoch & 1) return std::nullopt;
    std::optional<ContextStamp> out = current_backend.load()->stamp(*this);
    if (!out || installed_backends.load() != epoch) return std::nullopt;
    out->backend = epoch;
    return out;
}

// Fallback that asks for one variable at a time; a storage can override it to read its context
// once for all of them.
bool ContextBackend::stamps(const ContextVar* const* vars, size_t count, ContextStamp* out) {
    for (size_t i = 0; i < count; ++i) {
        std::optional<ContextStamp> one = stamp(*vars[i]);
        if (!one) return false;
        out[i] = *one;
    }
    return true;
}

bool ContextVar::stamps(const ContextVar* const* vars, size_t count, ContextStamp* out) {
    uint64_t epoch = installed_backends.load();
    if (epoch & 1) return false;
    if (!current_backend.load()->stamps(vars, count, out) || installed_backends.load() != epoch) return false;
    // The epoch is filled in here, over whatever the storage left in that field, and only after
    // the second check has passed.
    for (size_t i = 0; i < count; ++i) out[i].backend = epoch;
    return true;
}

const std::vector<const ContextVar*>& all_context_vars() { return registry(); }

ContextBinding::~ContextBinding() {
    try {
        var_.reset(token_);
    } catch (const std::exception& e) {
        log("velmora._engine.shared.context_state", LogLevel::WARNING, "Context variable not restored",
            make_dict({{"variable", Value(var_.name())}, {"error", Value(std::string(e.what()))}}));
    } catch (...) {
        log("velmora._engine.shared.context_state", LogLevel::WARNING, "Context variable not restored",
            make_dict({{"variable", Value(var_.name())}}));
    }
}

}  // namespace velmora
