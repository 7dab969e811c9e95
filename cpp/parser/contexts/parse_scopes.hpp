// The parse-context strategy of a walk: how the listener reads a node's class
// name, hash and text, and refuses a name that is still a node hash. The
// listener and its state take every such read from the strategy they were
// given, so one listener serves both parse roads:
//   - CppContexts: the native road (the bridge's wrappers);
//   - PythonContexts: the interpreter-side road (the runtime's contexts,
//     converted into the same tree), and the default.
// Both give the same hash for a rule node, a token reached as a child, an
// absent node, a text and a boolean. They differ where the roads differ: a
// token reached through an accessor (a rule over its span natively, a
// terminal on the interpreter side), an error leaf (no position natively),
// an integer (hashed natively, refused on the interpreter side), class names
// ("Terminal" natively, "TerminalNodeImpl" on the interpreter side) and the
// word before the error in failure messages ("e=" / "_exc=").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "parser/contexts/context_functions.hpp"

namespace velmora {

class ParseScopes {
public:
    virtual ~ParseScopes() = default;
    virtual std::string_view name() const = 0;

    virtual std::optional<std::string> get_class_name(const Value& ctx) const = 0;
    virtual std::string get_hash(const Value& ctx) const = 0;
    virtual std::optional<std::string> get_text(const Value& ctx, bool escaped = false) const = 0;
    virtual std::string raise_if_feature_used_still_id(const Value& value) const = 0;

    // The same reads of a tree node, without making a value for it; an absent
    // node stands for None.
    virtual std::optional<std::string> get_class_name(const ParseNode& node) const = 0;
    virtual std::string get_hash(const ParseNode& node) const = 0;
    virtual std::optional<std::string> get_text(const ParseNode& node, bool escaped = false) const = 0;
    // Whether get_class_name gives `name`.
    virtual bool class_name_is(const ParseNode& node, std::string_view name) const {
        return get_class_name(node) == name;
    }
    // Whether `other` gives every node the hash this strategy gives it, so
    // that hashes one of them made serve the other.
    virtual bool hashes_like(const ParseScopes& other) const { return this == &other; }
};

// A strategy that reads nodes as one of the two parsers presents them.
class ReadingScopes : public ParseScopes {
public:
    explicit ReadingScopes(NodeReading reading) : reading_(reading) {}
    NodeReading reading() const { return reading_; }

    std::optional<std::string> get_class_name(const Value& ctx) const override {
        return context_class_name(reading_, ctx);
    }
    std::string get_hash(const Value& ctx) const override { return context_hash(reading_, ctx); }
    std::optional<std::string> get_text(const Value& ctx, bool escaped = false) const override {
        return context_text(reading_, ctx, escaped);
    }
    std::string raise_if_feature_used_still_id(const Value& value) const override {
        return velmora::raise_if_feature_used_still_id(value);
    }
    std::optional<std::string> get_class_name(const ParseNode& node) const override {
        return context_class_name(reading_, node);
    }
    std::string get_hash(const ParseNode& node) const override { return context_hash(reading_, node); }
    std::optional<std::string> get_text(const ParseNode& node, bool escaped = false) const override {
        return context_text(reading_, node, escaped);
    }
    bool class_name_is(const ParseNode& node, std::string_view name) const override {
        return context_class_name_is(reading_, node, name);
    }
    // Two strategies of one class reading alike hash alike: a host often
    // gives the listener and its state a strategy object each.
    bool hashes_like(const ParseScopes& other) const override {
        if (this == &other) return true;
        const auto* o = dynamic_cast<const ReadingScopes*>(&other);
        return o != nullptr && typeid(*this) == typeid(other) && o->reading_ == reading_;
    }

private:
    NodeReading reading_;
};

class CppContexts final : public ReadingScopes {
public:
    CppContexts() : ReadingScopes(NodeReading::Native) {}
    std::string_view name() const override { return "CppContexts"; }
};

class PythonContexts final : public ReadingScopes {
public:
    PythonContexts() : ReadingScopes(NodeReading::Interpreter) {}
    std::string_view name() const override { return "PythonContexts"; }
};

// The strategy shared by every state and listener made without one.
const std::shared_ptr<const ParseScopes>& default_parse_scopes();

}  // namespace velmora
