/*
 * Keeps a table of named values that threads may read while others register, and fills it with the
 * template language's own callables. Values sit in a vector in registration order, and a hash
 * index maps a name to its position there. Readers take the mutex shared, while set() takes it
 * exclusively. The callables receive evaluated arguments, check them, and return a new value or
 * throw; dict and namespace share one merging routine and differ in the container it fills.
 */
#include "shared/template/template_globals.hpp"

#include <mutex>

#include "shared/errors.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/template/template_runtime.hpp"

namespace velmora {

void TemplateGlobals::set(const std::string& name, Value value) {
    std::unique_lock lock(mutex_);
    auto it = index_.find(name);
    if (it != index_.end()) {
        items_[it->second].second = std::move(value);
        return;
    }
    // The position is the vector's size before the append, so this line must come before the next.
    // Nothing removes an entry, so stored positions stay valid.
    index_.emplace(name, items_.size());
    items_.emplace_back(name, std::move(value));
}

bool TemplateGlobals::find(std::string_view name, Value& out) const {
    std::shared_lock lock(mutex_);
    auto it = index_.find(name);
    if (it == index_.end()) return false;
    // Copied while the lock is held, because set() may replace the value as soon as it is
    // released.
    out = items_[it->second].second;
    return true;
}

bool TemplateGlobals::contains(std::string_view name) const {
    std::shared_lock lock(mutex_);
    return index_.find(name) != index_.end();
}

std::vector<std::pair<std::string, Value>> TemplateGlobals::items() const {
    std::shared_lock lock(mutex_);
    return items_;
}

size_t TemplateGlobals::size() const {
    std::shared_lock lock(mutex_);
    return items_.size();
}

namespace {

// The longest range a template may build, as the template language limits it.
constexpr size_t kMaxRange = 100000;

int64_t int_argument(const Value& v, const char* what) {
    if (!(v.is_int() || v.is_bool()))
        throw TypeError("'" + v.type_name() + "' object cannot be interpreted as an integer (" + what + ")");
    return v.as_int();
}

Value range_global(const ValueList& args, const Dict& kwargs) {
    if (!kwargs.empty()) throw TypeError("range() takes no keyword arguments");
    if (args.empty() || args.size() > 3)
        throw TypeError("range expected at most 3 arguments, got " + std::to_string(args.size()));
    int64_t start = 0, stop = 0, step = 1;
    // A single argument is the stop, so range(5) has start 0 and step 1.
    if (args.size() == 1) {
        stop = int_argument(args[0], "stop");
    } else {
        start = int_argument(args[0], "start");
        stop = int_argument(args[1], "stop");
        if (args.size() == 3) step = int_argument(args[2], "step");
    }
    if (step == 0) throw ValueError("range() arg 3 must not be zero");
    auto range = std::make_shared<tmpl::Range>(start, stop, step);
    // The limit is on the number of items, not the bounds: range(0, 1000000, 10) has 100000 items
    // and passes, while range(100001) throws.
    if (range->length() > kMaxRange)
        throw TemplateRuntimeError("Range too big. The sandbox blocks ranges larger than MAX_RANGE (100000).");
    return Value(range);
}

// Keyword arguments are merged last and so win: dict({'a': 1}, a=2) gives a the value 2. A
// positional argument that is not a dict is iterated, and its items must each unpack into a key
// and a value.
void merge_into(Dict& target, const ValueList& args, const Dict& kwargs, const char* fn) {
    if (args.size() > 1) throw TypeError(std::string(fn) + " expected at most 1 argument, got " + std::to_string(args.size()));
    if (args.size() == 1) {
        if (args[0].is_dict()) {
            for (const auto& [k, v] : args[0].as_dict().items()) target.set(k, v);
        } else {
            ValueList pairs;
            tmpl::iterate_value(args[0], pairs);
            for (const Value& pair : pairs) {
                ValueList kv;
                tmpl::unpack(pair, 2, kv);
                target.set(kv[0], kv[1]);
            }
        }
    }
    for (const auto& [k, v] : kwargs.items()) target.set(k, v);
}

Value dict_global(const ValueList& args, const Dict& kwargs) {
    Value d = Value::dict();
    merge_into(d.as_dict(), args, kwargs, "dict");
    return d;
}

Value namespace_global(const ValueList& args, const Dict& kwargs) {
    auto ns = std::make_shared<tmpl::Namespace>();
    merge_into(ns->attrs(), args, kwargs, "namespace");
    return Value(ns);
}

}  // namespace

void add_builtin_template_globals(TemplateGlobals& globals) {
    globals.set("range", Value(std::make_shared<Callable>("range", &range_global)));
    globals.set("dict", Value(std::make_shared<Callable>("dict", &dict_global)));
    globals.set("namespace", Value(std::make_shared<Callable>("namespace", &namespace_global)));
}

}  // namespace velmora
