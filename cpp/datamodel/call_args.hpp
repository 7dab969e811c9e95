// Reading the arguments of a method called through the Object face (from a
// template or another engine object): by position or by keyword, as the host
// binds them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

class CallArgs {
public:
    // `names` are the parameters in positional order.
    CallArgs(std::string_view method, const ValueList& args, const Dict& kwargs,
             std::initializer_list<std::string_view> names);
    // The argument bound to `name`, or `fallback` when not given.
    Value get(std::string_view name, Value fallback = Value()) const;
    bool has(std::string_view name) const;
    // The argument bound to `name`; a TypeError names the missing argument.
    Value required(std::string_view name) const;

private:
    std::string method_;
    std::vector<std::string> names_;
    std::vector<Value> bound_;
    std::vector<bool> given_;
};

}  // namespace velmora
