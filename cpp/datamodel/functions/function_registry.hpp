// The function registries.
//
// The global registry holds the library's built-in entries, which the
// catalogue declares once per process. A request's local registry holds the
// user-defined functions that the request's UDF features describe; it lives
// in the request context (`cv_local_function_registry`), so concurrent
// requests never see each other's functions, and the context reset drops it.
// The registry in force for a request is its local registry when it has one
// (the request's functions first, then the built-ins), else the global one.
//
// Lookups by name or alias are hash lookups. Registering a name again
// replaces the earlier entry in place (its place in the registration order
// stays): a catalogue module whose first import failed half-way registers its
// entries again when it is imported again. A name or alias that another entry
// already uses as an alias or name is refused, and a refused registration
// changes nothing.
#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datamodel/functions/function_config.hpp"
#include "shared/text_hash.hpp"

namespace velmora {

namespace detail {
// Entries in registration order, found by name (and alias for functions).
template <class Config>
class EntryTable {
public:
    // Registers `config` (already checked); returns the held entry.
    std::shared_ptr<const Config> add(std::shared_ptr<const Config> config);
    std::shared_ptr<const Config> find(std::string_view name) const;
    std::vector<std::shared_ptr<const Config>> all() const;

private:
    mutable std::shared_mutex mutex_;
    std::vector<std::shared_ptr<const Config>> entries_;
    TextHashMap<size_t> places_;
};
}  // namespace detail

class FunctionRegistry : public Object {
public:
    // The entry of a name or alias, or null. With `search_udf` the request's
    // user-defined functions are looked at too (first); unset takes the
    // registry's own default.
    virtual ConstFunctionConfigPtr find(std::string_view name, std::optional<bool> search_udf = {}) const = 0;
    // The entry find() gives by default, and the built-ins' own entry of the
    // name (the two differ when a request's function stands in for a
    // built-in): one lookup in each table answers both.
    struct Resolved {
        ConstFunctionConfigPtr in_force;
        ConstFunctionConfigPtr built_in;
    };
    virtual Resolved resolve(std::string_view name) const = 0;
    // One entry per function, in registration order.
    virtual std::vector<ConstFunctionConfigPtr> all_functions() const = 0;

    // As find; when nothing is found and `none_if_not_found` is false, the
    // UserException "FUNCTION-NOT-REGISTERED".
    ConstFunctionConfigPtr get_function(std::string_view name, bool none_if_not_found = true,
                                        std::optional<bool> search_udf = {}) const;
    bool is_function_registered_or_alias(std::string_view name) const { return find(name) != nullptr; }
    // The registered name of a name or alias; "FUNCTION-NOT-REGISTERED" for
    // any other name.
    std::string get_canonical_function_name(std::string_view name) const;
};

class GlobalFunctionRegistry : public FunctionRegistry {
public:
    // Checks and registers a copy of the declaration; returns the held entry.
    ConstFunctionConfigPtr register_function(const FunctionConfig& config);
    ConstOperatorConfigPtr register_operator(const OperatorConfig& config);

    // `search_udf` (default false) also looks at the request's local
    // registry, when the request has one, before the built-ins.
    ConstFunctionConfigPtr find(std::string_view name, std::optional<bool> search_udf = {}) const override;
    Resolved resolve(std::string_view name) const override;
    std::vector<ConstFunctionConfigPtr> all_functions() const override { return functions_.all(); }
    ConstOperatorConfigPtr find_operator(std::string_view name) const { return operators_.find(name); }
    std::vector<ConstOperatorConfigPtr> operators() const { return operators_.all(); }

    std::string type_name() const override { return "GlobalFunctionRegistry"; }

private:
    detail::EntryTable<FunctionConfig> functions_;
    detail::EntryTable<OperatorConfig> operators_;
};

class LocalFunctionRegistry : public FunctionRegistry {
public:
    // Makes a user-defined function known for the rest of the request; a
    // name added again replaces the earlier definition.
    ConstFunctionConfigPtr add_function(const FunctionConfig& config);
    // The same from a UDF definition: its JSON text, or the mapping that
    // text holds (see udf_definition.hpp).
    ConstFunctionConfigPtr add_function_as_json(const std::string& name, const Value& definition);

    // `search_udf` (default true) looks at this request's functions first;
    // the built-ins are always looked at.
    ConstFunctionConfigPtr find(std::string_view name, std::optional<bool> search_udf = {}) const override;
    Resolved resolve(std::string_view name) const override;
    // The built-ins, then the request's functions; a user-defined function
    // named like a built-in stands in its place.
    std::vector<ConstFunctionConfigPtr> all_functions() const override;
    ConstFunctionConfigPtr find_user_defined(std::string_view name) const { return udfs_.find(name); }
    std::vector<ConstFunctionConfigPtr> user_defined_functions() const { return udfs_.all(); }

    std::string type_name() const override { return "LocalFunctionRegistry"; }

private:
    detail::EntryTable<FunctionConfig> udfs_;
};

using FunctionRegistryPtr = std::shared_ptr<const FunctionRegistry>;
using LocalFunctionRegistryPtr = std::shared_ptr<LocalFunctionRegistry>;

// The process-wide registry of built-in entries.
const std::shared_ptr<GlobalFunctionRegistry>& global_function_registry();
// The request's local registry, made and bound to the request context when
// it has none. A context holding anything else is a TypeError.
LocalFunctionRegistryPtr local_function_registry();
// The request's local registry, or null when it has none yet.
LocalFunctionRegistryPtr bound_local_function_registry();
// The registry in force for the request.
FunctionRegistryPtr function_registry();

}  // namespace velmora
