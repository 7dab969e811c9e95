#include "parser/contexts/context_functions.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>

#include "parser/tree/node_objects.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"

namespace velmora {

namespace {

constexpr std::string_view kTerminalNodeImpl = "TerminalNodeImpl";
constexpr std::string_view kErrorNodeImpl = "ErrorNodeImpl";

const char* error_word(NodeReading reading) { return reading == NodeReading::Native ? "e=" : "_exc="; }

[[noreturn]] void no_attribute(std::string_view type, std::string_view name) {
    throw AttributeError("'" + std::string(type) + "' object has no attribute '" + std::string(name) + "'");
}

Value attr(const Value& v, std::string_view name) {
    Value out;
    if (v.is_object() && v.as_object()->get_attr(name, out)) return out;
    no_attribute(v.type_name(), name);
}

bool has_attr(const Value& v, std::string_view name) {
    Value ignored;
    return v.is_object() && v.as_object()->get_attr(name, ignored);
}

// The error as the host prints it: its kind and its message.
std::string printed_error(const std::exception_ptr& error) {
    auto form = [](std::string_view kind, std::string_view message) {
        return std::string(kind) + "(" + py_repr_string(message) + ")";
    };
    try {
        std::rethrow_exception(error);
    } catch (const EngineException& e) {
        return form(e.kind(), e.message());
    } catch (const AttributeError& e) {
        return form("AttributeError", e.what());
    } catch (const TypeError& e) {
        return form("TypeError", e.what());
    } catch (const ValueError& e) {
        return form("ValueError", e.what());
    } catch (const std::exception& e) {
        return form("Exception", e.what());
    } catch (...) {
        return "Exception()";
    }
}

std::string joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '-';
        out += p;
    }
    return out;
}

// "<word>-<n>-<n>...", written on the stack: a walk hashes most of its nodes.
struct PositionText {
    char data[64];
    size_t size = 0;
    operator std::string_view() const { return {data, size}; }
    operator std::string() const { return {data, size}; }
};

PositionText position_text(std::string_view word, std::initializer_list<int32_t> numbers) {
    PositionText out;
    char* at = std::copy(word.begin(), word.end(), out.data);
    for (int32_t number : numbers) {
        *at++ = '-';
        at = std::to_chars(at, out.data + sizeof(out.data), number).ptr;
    }
    out.size = static_cast<size_t>(at - out.data);
    return out;
}

PositionText rule_text(TokenPosition start, TokenPosition stop) {
    return position_text("rule", {start.line, start.column, stop.line, stop.column});
}

PositionText terminal_text(TokenPosition p) { return position_text("terminal", {p.line, p.column}); }

TokenPosition required(const std::optional<TokenPosition>& p) {
    if (!p) no_attribute("NoneType", "line");
    return *p;
}

// The rule reading of any value: the start and stop tokens' lines and
// columns, in their text forms whatever they are.
std::string generic_rule_text(const Value& ctx) {
    Value start = attr(ctx, "start");
    Value stop = attr(ctx, "stop");
    return joined({"rule", py_str(attr(start, "line")), py_str(attr(start, "column")), py_str(attr(stop, "line")),
                   py_str(attr(stop, "column"))});
}

std::string position_of_terminal_symbol(const Value& symbol, std::string_view word) {
    Value line = attr(symbol, "line");
    Value column = attr(symbol, "column");
    if (!line.is_int() || !column.is_int()) throw TypeError("a token's line and column must be integers");
    return joined({std::string(word), std::to_string(line.as_int()), std::to_string(column.as_int())});
}

PositionText node_position_text(NodeReading reading, const ParseNode& node) {
    if (reading == NodeReading::Interpreter) {
        if (node.is_rule()) return rule_text(required(node.start()), required(node.stop()));
        return terminal_text(required(node.start()));
    }
    if (node.is_terminal_child()) return terminal_text(node.start().value_or(TokenPosition{}));
    if (node.is_error_child()) no_attribute("ErrorNode", "start");
    return rule_text(required(node.start()), required(node.stop()));
}

std::string value_position_text(NodeReading reading, const Value& ctx) {
    const bool native = reading == NodeReading::Native;
    if (native && ctx.is_int()) return std::to_string(ctx.as_int());
    if (ctx.is_text()) return ctx.as_str();
    if (ctx.is_bool()) return ctx.as_bool() ? "True" : "False";
    if (ParseNode node = node_of(ctx)) return node_position_text(reading, node);
    const Object* o = ctx.is_object() ? ctx.as_object().get() : nullptr;
    if (auto* t = dynamic_cast<const TerminalNodeObject*>(o)) return terminal_text(t->symbol());
    if (!native && o != nullptr) {
        if (has_attr(ctx, "symbol")) return position_of_terminal_symbol(attr(ctx, "symbol"), "terminal");
        if (has_attr(ctx, "tokenIndex") && !has_attr(ctx, "start")) return position_of_terminal_symbol(ctx, "token");
    }
    return generic_rule_text(ctx);
}

// The node name of a position text: "ID_" and its short hash, on the stack.
struct NodeName {
    static constexpr size_t kPrefix = 3;
    static constexpr size_t kSize = kPrefix + 8;
    char data[kSize] = {'I', 'D', '_'};
    explicit NodeName(std::string_view position) { short_alphanum_hash(position, kSize - kPrefix, data + kPrefix); }
    std::string text() const { return std::string(data, kSize); }
};

// The hash of a position text. Nested rules that start and stop at the same
// tokens share their text, and a walk asks for them one after another: the
// last texts hashed on this thread are remembered by a small table of fixed
// slots (position texts are short).
std::string hash_of_position(std::string_view position) {
    struct Slot {
        uint8_t size = 0;  // 0: empty
        char text[sizeof(PositionText::data)];
        char name[NodeName::kSize];
    };
    static constexpr size_t kSlots = 256;
    if (position.empty() || position.size() > sizeof(Slot::text)) return NodeName(position).text();
    // FNV-1a: the texts differ in their last digits, which it spreads well.
    uint32_t key = 2166136261u;
    for (char c : position) key = (key ^ static_cast<uint8_t>(c)) * 16777619u;
    thread_local std::array<Slot, kSlots> slots;
    Slot& slot = slots[(key ^ (key >> 16)) % kSlots];
    if (slot.size == position.size() && std::equal(position.begin(), position.end(), slot.text))
        return std::string(slot.name, sizeof(slot.name));
    const NodeName name(position);
    slot.size = static_cast<uint8_t>(position.size());
    std::copy(position.begin(), position.end(), slot.text);
    std::copy(std::begin(name.data), std::end(name.data), slot.name);
    return name.text();
}

// The position a tree node's hash is made of, read from the tree's own
// fields: whether it reads as a rule (start and stop tokens) or a terminal
// (its token), and the lines and columns. False where reading the position
// fails (an error leaf natively, a missing token): the text road then gives
// the failure. The same as node_position_text gives, without the text.
struct NodePosition {
    bool rule = true;
    std::array<int32_t, 4> numbers{};
};

bool node_position(NodeReading reading, const ParseNode& node, NodePosition& out) {
    const ParseTree::Node& d = node.tree().data(node.index());
    bool terminal = false;
    if (reading == NodeReading::Interpreter) {
        terminal = d.kind != NodeKind::Rule;
    } else if (node.view() == NodeView::Child) {
        if (d.kind == NodeKind::Error) return false;
        terminal = d.kind == NodeKind::Terminal;
    }
    if (terminal) {
        out.rule = false;
        if (d.has_start) out.numbers = {d.start.line, d.start.column, 0, 0};
        else if (reading == NodeReading::Interpreter) return false;
        else out.numbers = {0, 0, 0, 0};
        return true;
    }
    if (!d.has_start || !d.has_stop) return false;
    out.rule = true;
    out.numbers = {d.start.line, d.start.column, d.stop.line, d.stop.column};
    return true;
}

// The node name of a position, made afresh.
NodeName node_name(const NodePosition& p) {
    const PositionText text = p.rule ? rule_text({p.numbers[0], p.numbers[1]}, {p.numbers[2], p.numbers[3]})
                                     : terminal_text({p.numbers[0], p.numbers[1]});
    return NodeName{std::string_view(text)};
}

// The hash of a node position. A walk hashes each node it registers once,
// mostly for the first time, and nested rules over the same tokens share
// their position: the last positions hashed on this thread are remembered
// by their numbers, so that a position met again costs neither its text
// nor its digest.
std::string hash_of_node_position(const NodePosition& p) {
    struct Slot {
        NodePosition key;
        bool used = false;
        char name[NodeName::kSize];
    };
    static constexpr size_t kSlots = 512;
    thread_local std::array<Slot, kSlots> slots;
    auto word = [](int32_t a, int32_t b) { return uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b); };
    uint64_t mix = word(p.numbers[0], p.numbers[1]) * 0x9E3779B97F4A7C15ull;
    mix ^= (word(p.numbers[2], p.numbers[3]) + (p.rule ? 1 : 0)) * 0xC2B2AE3D27D4EB4Full;
    Slot& slot = slots[(mix ^ (mix >> 29)) % kSlots];
    if (slot.used && slot.key.rule == p.rule && slot.key.numbers == p.numbers) return std::string(slot.name, sizeof(slot.name));
    const NodeName name = node_name(p);
    slot.key = p;
    slot.used = true;
    std::copy(std::begin(name.data), std::end(name.data), slot.name);
    return name.text();
}

template <class Ctx, class Repr, class Position>
std::string guarded_hash(NodeReading reading, const Ctx& ctx, Repr repr, Position position) {
    try {
        const auto text = position(reading, ctx);
        return hash_of_position(std::string_view(text));
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        if (is_host_interrupt(error)) throw;
        throw ApplicationException("ERROR-IN-GET-HASH", "A problem happened in get_hash(ctx=" + repr(ctx) + "): " +
                                                            error_word(reading) + printed_error(error));
    }
}

std::string finish_text(std::string raw, bool escaped) {
    // Most texts have no quotes: those are handed back as they came.
    const bool enclosed = has_enclosing_quotes(raw);
    if (!escaped) {
        if (enclosed) return remove_quotes(raw);
        return raw;
    }
    std::string out = enclosed ? remove_quotes(raw) : std::move(raw);
    std::string quoted;
    quoted.reserve(out.size());
    for (char c : out) {
        if (c == '"') quoted += "&quot;";
        else quoted += c;
    }
    std::string result;
    result.reserve(quoted.size());
    for (size_t at = 0;;) {
        size_t found = quoted.find("<EOF>", at);
        if (found == std::string::npos) {
            result.append(quoted, at);
            break;
        }
        result.append(quoted, at, found - at);
        result += "(EOF)";
        at = found + 5;
    }
    return result;
}

[[noreturn]] void text_failure(NodeReading reading, const std::string& ctx_repr) {
    std::exception_ptr error = std::current_exception();
    if (is_host_interrupt(error)) std::rethrow_exception(error);
    throw ApplicationException("ERROR-WHILE-GETTING-TEXT-FROM-CTX", "Error while getting text from ctx: ctx=" +
                                                                        ctx_repr + ". " + error_word(reading) +
                                                                        printed_error(error) + ".");
}

// The host's class name up to the first "Context".
std::string cut_at_context(std::string_view name) {
    size_t at = name.find("Context");
    return std::string(at == std::string_view::npos ? name : name.substr(0, at));
}

std::string interpreter_class_name(const ParseNode& node) {
    if (node.is_terminal()) return std::string(kTerminalNodeImpl);
    if (node.is_error()) return std::string(kErrorNodeImpl);
    return cut_at_context(std::string(node.class_name()) + "Context");
}

}  // namespace

std::string node_hash_of_text(std::string_view position_text) { return NodeName(position_text).text(); }

namespace {

// The hash of an absent node, which a walk asks for at every optional part
// left out (an ORDER BY item without ASC or DESC): digested once.
const std::string& absent_node_hash() {
    static const std::string hash = node_hash_of_text("NONE");
    return hash;
}

}  // namespace

std::string context_hash(NodeReading reading, const Value& ctx) {
    if (ctx.is_none()) return absent_node_hash();
    return guarded_hash<Value>(reading, ctx, [](const Value& v) { return py_repr(v); }, &value_position_text);
}

std::string context_hash(NodeReading reading, const ParseNode& node) {
    if (!node) return absent_node_hash();
    if (NodePosition position; node_position(reading, node, position)) return hash_of_node_position(position);
    return guarded_hash<ParseNode>(
        reading, node, [](const ParseNode& n) { return py_repr(node_value(n)); }, &node_position_text);
}

namespace {

// The hash's characters are digest output already; the multiply spreads
// their bytes over the bits a slot index and a tag take.
uint64_t mixed_bits(uint64_t bits) { return bits * 0x9E3779B97F4A7C15ull; }

}  // namespace

bool DistinctNodeHashes::claim(uint64_t bits, const Position& position) {
    if (slots_.empty()) slots_.assign(1024, 0);
    const uint64_t mixed = mixed_bits(bits);
    const uint64_t tag = mixed & 0xFFFFFFFF00000000ull;
    const size_t mask = slots_.size() - 1;
    for (size_t at = static_cast<size_t>(mixed >> 32) & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots_[at];
        if (slot == 0) {
            entries_.push_back(Entry{bits, position});
            slots_[at] = tag | entries_.size();
            if (entries_.size() * 2 > slots_.size()) grow();
            return true;
        }
        if ((slot & 0xFFFFFFFF00000000ull) != tag) continue;
        const Entry& entry = entries_[(slot & 0xFFFFFFFFull) - 1];
        if (entry.bits == bits) return entry.position == position;
    }
}

void DistinctNodeHashes::grow() {
    slots_.assign(slots_.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const uint64_t mixed = mixed_bits(entries_[i].bits);
        size_t at = static_cast<size_t>(mixed >> 32) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = (mixed & 0xFFFFFFFF00000000ull) | (i + 1);
    }
}

std::string DistinctNodeHashes::of(NodeReading reading, const ParseNode& node) {
    NodePosition position;
    if (!node || !node_position(reading, node, position)) return context_hash(reading, node);
    const auto& n = position.numbers;
    const Position key{position.rule ? 1 : 0, n[0], n[1], n[2], n[3]};
    auto word = [](int32_t a, int32_t b) { return uint64_t{static_cast<uint32_t>(a)} << 32 | static_cast<uint32_t>(b); };
    uint64_t mix = word(n[0], n[1]) * 0x9E3779B97F4A7C15ull;
    mix ^= (word(n[2], n[3]) + (position.rule ? 1 : 0)) * 0xC2B2AE3D27D4EB4Full;
    Recent& recent = recent_[(mix ^ (mix >> 29)) % recent_.size()];
    if (recent.used && recent.position == key) return std::string(recent.name, sizeof(recent.name));
    // The recent answers above stand in front of the thread's table of
    // hash_of_node_position, which would seldom find a position they missed.
    NodeName name = node_name(position);
    for (int32_t round = 1;; ++round) {
        uint64_t bits = 0;
        std::memcpy(&bits, name.data + NodeName::kPrefix, sizeof bits);
        if (claim(bits, key)) break;
        const PositionText text = position.rule ? position_text("rule", {n[0], n[1], n[2], n[3], round})
                                                : position_text("terminal", {n[0], n[1], round});
        name = NodeName(std::string_view(text));
    }
    static_assert(sizeof(Recent::name) == NodeName::kSize);
    recent.position = key;
    recent.used = true;
    std::copy(std::begin(name.data), std::end(name.data), recent.name);
    return name.text();
}

std::optional<std::string> context_text(NodeReading reading, const Value& ctx, bool escaped) {
    if (ctx.is_none()) return std::nullopt;
    try {
        Value raw;
        if (!ctx.is_object() || !ctx.as_object()->get_attr("text", raw)) {
            if (!ctx.is_object()) no_attribute(ctx.type_name(), "getText");
            raw = ctx.as_object()->call_method("getText", {}, Dict());
        }
        if (!raw.is_text()) throw TypeError("the text of a node must be a str, not " + raw.type_name());
        return finish_text(raw.as_str(), escaped);
    } catch (...) {
        text_failure(reading, py_repr(ctx));
    }
}

std::optional<std::string> context_text(NodeReading, const ParseNode& node, bool escaped) {
    if (!node) return std::nullopt;
    return finish_text(node.text(), escaped);
}

std::optional<std::string> context_class_name(NodeReading reading, const Value& ctx) {
    if (reading == NodeReading::Interpreter) {
        if (ParseNode node = node_of(ctx)) return interpreter_class_name(node);
        return cut_at_context(ctx.type_name());
    }
    if (ctx.is_none()) return std::nullopt;
    Value name;
    if (!ctx.is_object() || !ctx.as_object()->get_attr("class_name", name)) return "UnknownClassName";
    if (name.is_none()) return std::nullopt;
    if (!name.is_text()) throw TypeError("class_name must be a str or None, not " + name.type_name());
    return name.as_str();
}

std::optional<std::string> context_class_name(NodeReading reading, const ParseNode& node) {
    if (reading == NodeReading::Interpreter) {
        if (!node) return "NoneType";
        return interpreter_class_name(node);
    }
    if (!node) return std::nullopt;
    return std::string(node.class_name());
}

bool context_class_name_is(NodeReading reading, const ParseNode& node, std::string_view name) {
    if (reading == NodeReading::Interpreter) {
        if (!node) return name == "NoneType";
        if (node.is_terminal()) return name == kTerminalNodeImpl;
        if (node.is_error()) return name == kErrorNodeImpl;
        // The host's name is the class name with "Context" appended, up to
        // the first "Context": the class name up to its own first one.
        std::string_view class_name = node.class_name();
        return class_name.substr(0, class_name.find("Context")) == name;
    }
    return node && node.class_name() == name;
}

std::string raise_if_feature_used_still_id(const Value& value) {
    if (!value.is_text()) {
        throw ApplicationException("VALUE-MUST-BE-STR", "value=" + py_repr(value) +
                                                            " must be a str, not type(value)=<class '" +
                                                            value.type_name() + "'>");
    }
    const std::string& text = value.as_str();
    refuse_feature_used_still_id(text);
    return text;
}

void refuse_feature_used_still_id(const std::string& text) {
    if (text.starts_with("ID_")) throw ApplicationException("FEATURE-USED-STILL-AS-ID", "Feature used still as id: " + text + ".");
}

}  // namespace velmora
