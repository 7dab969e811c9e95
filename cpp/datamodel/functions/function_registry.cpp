/*
 * Stores declarations in lock-guarded tables and picks the registry that answers for the current
 * request. Registration validates a declaration, copies it and passes the copy to EntryTable::add,
 * which maps the name and its aliases to one index in the entry list. A local registry looks in
 * its own table and then falls back to the global one. function_registry() chooses between the two
 * from the context variable, with a per-thread cache in front of it.
 */
#include "datamodel/functions/function_registry.hpp"

#include <mutex>
#include <unordered_set>

#include "datamodel/functions/udf_definition.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"

namespace velmora {

namespace detail {
namespace {

const std::vector<std::string>& aliases_of(const FunctionConfig& config) { return config.aliases; }
// Operators have no aliases; the static empty list gives the returned reference something lasting
// to refer to, and lets add() treat both kinds alike.
const std::vector<std::string>& aliases_of(const OperatorConfig&) {
    static const std::vector<std::string> none;
    return none;
}

std::string kind_of(const FunctionConfig&) { return "Function"; }
std::string kind_of(const OperatorConfig&) { return "Operator"; }

}  // namespace

// Works in three steps under one exclusive lock: find the place of the name, check the aliases,
// then write. The conflict exceptions are thrown before the writing starts, so a refused entry
// leaves the table as it was.
template <class Config>
std::shared_ptr<const Config> EntryTable<Config>::add(std::shared_ptr<const Config> config) {
    const std::string& name = config->name;
    std::unique_lock lock(mutex_);
    constexpr size_t kNew = static_cast<size_t>(-1);
    size_t place = kNew;
    if (auto held = places_.find(name); held != places_.end()) {
        const auto& owner = entries_[held->second];
        // The key was found but its entry bears another name, so the key is an alias there. If the
        // names match, this is a repeat registration and keeps its index.
        if (owner->name != name)
            throw ApplicationException("FUNCTION-NAME-CONFLICT", kind_of(*config) + " name " + py_repr_string(name) +
                                                                     " is already an alias of " +
                                                                     py_repr_string(owner->name) + ".");
        place = held->second;
    }
    // Every alias is checked before anything changes.
    std::vector<std::string> aliases;
    // Seeding the set with the name drops an alias equal to it, along with repeats: name F with
    // aliases F, G, G leaves just G.
    std::unordered_set<std::string> seen{name};
    for (const std::string& alias : aliases_of(*config)) {
        if (!seen.insert(alias).second) continue;
        // An alias that already leads to this same entry is no conflict, so registering an entry
        // again with its old aliases succeeds.
        if (auto held = places_.find(alias); held != places_.end() && held->second != place)
            throw ApplicationException("FUNCTION-ALIAS-CONFLICT",
                                       "Alias " + py_repr_string(alias) + " of " + py_repr_string(name) +
                                           " is already taken by " + py_repr_string(entries_[held->second]->name) +
                                           ".");
        aliases.push_back(alias);
    }
    if (place == kNew) {
        place = entries_.size();
        entries_.push_back(config);
        places_.emplace(name, place);
    } else {
        // Drops the old aliases before the entry that lists them is overwritten. If F had aliases
        // G and H and returns with H alone, both keys go here and H is put back below, so G no
        // longer finds F. The test against the name keeps F's own key when its old alias list
        // contained F.
        for (const std::string& old : aliases_of(*entries_[place])) {
            auto held = places_.find(old);
            if (held != places_.end() && held->second == place && old != name) places_.erase(held);
        }
        entries_[place] = config;
    }
    for (const std::string& alias : aliases) places_[alias] = place;
    return config;
}

template <class Config>
std::shared_ptr<const Config> EntryTable<Config>::find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto held = places_.find(name);
    // The caller gets shared ownership, so the entry stays usable after the lock is released and
    // even after a later replacement.
    return held == places_.end() ? nullptr : entries_[held->second];
}

template <class Config>
std::vector<std::shared_ptr<const Config>> EntryTable<Config>::all() const {
    std::shared_lock lock(mutex_);
    return entries_;
}

// The template's member bodies live in this source file, so the two instantiations used elsewhere
// have to be made here.
template class EntryTable<FunctionConfig>;
template class EntryTable<OperatorConfig>;

}  // namespace detail

// ------------------------------------------------------------------ lookups

namespace {

[[noreturn]] void not_registered(std::string_view name) {
    throw UserException("FUNCTION-NOT-REGISTERED",
                        "Function " + py_repr_string(std::string(name)) + " is not registered.");
}

}  // namespace

ConstFunctionConfigPtr FunctionRegistry::get_function(std::string_view name, bool none_if_not_found,
                                                      std::optional<bool> search_udf) const {
    auto found = find(name, search_udf);
    if (!found && !none_if_not_found) not_registered(name);
    return found;
}

std::string FunctionRegistry::get_canonical_function_name(std::string_view name) const {
    auto found = find(name);
    // not_registered never returns, so found is non-null below.
    if (!found) not_registered(name);
    return found->name;
}

// ------------------------------------------------------------------ global

ConstFunctionConfigPtr GlobalFunctionRegistry::register_function(const FunctionConfig& config) {
    config.validate();
    return functions_.add(std::make_shared<const FunctionConfig>(config));
}

ConstOperatorConfigPtr GlobalFunctionRegistry::register_operator(const OperatorConfig& config) {
    config.validate();
    return operators_.add(std::make_shared<const OperatorConfig>(config));
}

ConstFunctionConfigPtr GlobalFunctionRegistry::find(std::string_view name, std::optional<bool> search_udf) const {
    if (search_udf.value_or(false)) {
        // Asks the request's own table alone; the local registry's find() would search the
        // built-ins too, which the fallback below already does.
        if (auto local = bound_local_function_registry())
            if (auto udf = local->find_user_defined(name)) return udf;
    }
    return functions_.find(name);
}

FunctionRegistry::Resolved GlobalFunctionRegistry::resolve(std::string_view name) const {
    ConstFunctionConfigPtr found = functions_.find(name);
    return {found, found};
}

const std::shared_ptr<GlobalFunctionRegistry>& global_function_registry() {
    // Never destroyed: entries may hold host callables that must not be
    // released after the interpreter is gone.
    static auto* registry = new std::shared_ptr<GlobalFunctionRegistry>(std::make_shared<GlobalFunctionRegistry>());
    return *registry;
}

// ------------------------------------------------------------------ local

ConstFunctionConfigPtr LocalFunctionRegistry::add_function(const FunctionConfig& config) {
    config.validate();
    return udfs_.add(std::make_shared<const FunctionConfig>(config));
}

ConstFunctionConfigPtr LocalFunctionRegistry::add_function_as_json(const std::string& name, const Value& definition) {
    return add_function(udf_config_from_definition(name, definition));
}

ConstFunctionConfigPtr LocalFunctionRegistry::find(std::string_view name, std::optional<bool> search_udf) const {
    if (search_udf.value_or(true))
        if (auto udf = udfs_.find(name)) return udf;
    // Passing false keeps the global registry from consulting the bound local registry, which
    // would bring user-defined functions back in when search_udf is false.
    return global_function_registry()->find(name, false);
}

FunctionRegistry::Resolved LocalFunctionRegistry::resolve(std::string_view name) const {
    Resolved out;
    out.built_in = global_function_registry()->find(name, false);
    ConstFunctionConfigPtr own = udfs_.find(name);
    // built_in is set first because it is the fallback here. For a name that just the request
    // defines, in_force is its entry and built_in is null.
    out.in_force = own ? std::move(own) : out.built_in;
    return out;
}

std::vector<ConstFunctionConfigPtr> LocalFunctionRegistry::all_functions() const {
    std::vector<ConstFunctionConfigPtr> out = global_function_registry()->all_functions();
    std::unordered_map<std::string, size_t> places;
    // Keys are registered names, not aliases. Built-ins A, B with user-defined B, C give A, the
    // user's B, C; a function named like a built-in's alias is appended and the built-in stays
    // listed.
    for (size_t i = 0; i < out.size(); ++i) places.emplace(out[i]->name, i);
    for (const auto& udf : udfs_.all()) {
        if (auto held = places.find(udf->name); held != places.end()) out[held->second] = udf;
        else out.push_back(udf);
    }
    return out;
}

LocalFunctionRegistryPtr bound_local_function_registry() {
    Value bound = cv_local_function_registry.get();
    if (bound.is_none()) return nullptr;
    LocalFunctionRegistryPtr registry;
    if (bound.is_object()) registry = std::dynamic_pointer_cast<LocalFunctionRegistry>(bound.as_object());
    // Reached with null both for a non-object value and for an object of another class.
    if (!registry)
        throw TypeError("cv_local_function_registry must hold a LocalFunctionRegistry, not " + bound.type_name());
    return registry;
}

LocalFunctionRegistryPtr local_function_registry() {
    // A wrongly typed binding throws here, so it is not silently overwritten by a new registry.
    if (auto bound = bound_local_function_registry()) return bound;
    auto made = std::make_shared<LocalFunctionRegistry>();
    cv_local_function_registry.set(Value(made));
    return made;
}

namespace {

// What the calling thread last read from cv_local_function_registry, valid
// while the variable's stamp is unchanged. The bound registry is held weakly
// so that this cache never outlives the binding (nor the interpreter, when
// the registry holds host callables).
struct BoundRegistryCache {
    std::optional<ContextStamp> stamp;
    // Tells "no local registry was bound" from "the registry has since been released"; the weak
    // pointer is empty in both cases.
    bool bound = false;
    std::weak_ptr<LocalFunctionRegistry> registry;
};

BoundRegistryCache& bound_registry_cache() {
    thread_local BoundRegistryCache cache;
    return cache;
}

}  // namespace

FunctionRegistryPtr function_registry() {
    // Inference and the writers ask for the registry many times per feature;
    // loading the binding each time costs far more than the lookup itself.
    std::optional<ContextStamp> now = cv_local_function_registry.stamp();
    BoundRegistryCache& cache = bound_registry_cache();
    // The first test matters because two empty optionals compare equal: without a stamp the cache
    // must not be used.
    if (now && cache.stamp == now) {
        if (!cache.bound) return global_function_registry();
        // If the registry is already gone, control falls through and the binding is read again.
        if (auto local = cache.registry.lock()) return local;
    }
    LocalFunctionRegistryPtr local = bound_local_function_registry();
    // The cache is updated after the binding has been read, so a TypeError from that read leaves
    // the earlier contents in place.
    cache.stamp = now;
    cache.bound = local != nullptr;
    cache.registry = local;
    if (local) return local;
    return global_function_registry();
}

}  // namespace velmora
