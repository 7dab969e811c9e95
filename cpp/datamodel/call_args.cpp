/*
 * Binds a call's positional and keyword arguments to a fixed list of parameter names, with errors
 * worded like the host's. Three parallel vectors hold the names, values and given flags, so one
 * index serves all of them. The constructor does the binding, and the readers then search by name.
 */
#include "datamodel/call_args.hpp"

#include "shared/errors.hpp"

namespace velmora {

CallArgs::CallArgs(std::string_view method, const ValueList& args, const Dict& kwargs,
                   std::initializer_list<std::string_view> names)
    : method_(method) {
    for (auto n : names) names_.emplace_back(n);
    bound_.resize(names_.size());
    given_.assign(names_.size(), false);
    if (args.size() > names_.size())
        throw TypeError(method_ + "() takes " + std::to_string(names_.size()) + " positional arguments but " +
                        std::to_string(args.size()) + " were given");
    for (size_t i = 0; i < args.size(); ++i) {
        bound_[i] = args[i];
        given_[i] = true;
    }
    for (const auto& [k, v] : kwargs.items()) {
        const std::string& key = k.as_str();
        size_t i = 0;
        while (i < names_.size() && names_[i] != key) ++i;
        if (i == names_.size()) throw TypeError(method_ + "() got an unexpected keyword argument '" + key + "'");
        // Given names (a, b), a call f(1, a=2) fails here: position 0 has already marked a as
        // given.
        if (given_[i]) throw TypeError(method_ + "() got multiple values for argument '" + key + "'");
        bound_[i] = v;
        given_[i] = true;
    }
}

bool CallArgs::has(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return given_[i];
    return false;
}

Value CallArgs::get(std::string_view name, Value fallback) const {
    // The flag decides, not the value, so an explicit None is returned as None and does not turn
    // into the fallback.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return given_[i] ? bound_[i] : fallback;
    return fallback;
}

Value CallArgs::required(std::string_view name) const {
    if (!has(name)) throw TypeError(method_ + "() missing 1 required positional argument: '" + std::string(name) + "'");
    return get(name);
}

}  // namespace velmora
