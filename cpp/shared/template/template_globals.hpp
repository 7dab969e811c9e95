// The global names that every rendering of an environment sees unless a
// parameter of the same name hides them. Registration may happen from any
// thread; renderings read concurrently.
#pragma once

#include <shared_mutex>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/text_hash.hpp"
#include "shared/value.hpp"

namespace velmora {

class TemplateGlobals {
public:
    // Adds a global, or replaces the value of one already registered (it
    // keeps its place in the order).
    void set(const std::string& name, Value value);
    // Copies the global into `out`; false when there is none of that name.
    bool find(std::string_view name, Value& out) const;
    bool contains(std::string_view name) const;
    // The globals in registration order.
    std::vector<std::pair<std::string, Value>> items() const;
    size_t size() const;

private:
    mutable std::shared_mutex mutex_;
    std::vector<std::pair<std::string, Value>> items_;
    TextHashMap<size_t> index_;
};

// Registers the template language's own globals: range, dict, namespace.
void add_builtin_template_globals(TemplateGlobals& globals);

}  // namespace velmora
