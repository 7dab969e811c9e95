#include "shared/json_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <unordered_set>
#include <vector>

#include "shared/number_text.hpp"
#include "shared/errors.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"

namespace velmora {

// ---------------------------------------------------------------- hook

std::optional<std::string> JsonObjectHook::integer_text(const Object& obj) const {
    if (auto* big = dynamic_cast<const BigInteger*>(&obj)) return big->digits();
    return std::nullopt;
}

const void* JsonObjectHook::identity(const Object& obj) const { return &obj; }

Value JsonObjectHook::convert(const Value& obj) const {
    Object& o = *obj.as_object();
    try {
        Value method;
        for (const char* name : {"to_dict", "model_dump"})
            if (o.get_attr(name, method)) return o.call_method(name, {}, Dict());
    } catch (const TypeError&) {
        // A conversion that cannot be done falls back to the type's name.
    }
    return Value(o.type_name());
}

namespace {

std::unique_ptr<JsonObjectHook>& installed_hook() {
    static std::unique_ptr<JsonObjectHook> hook;
    return hook;
}

}  // namespace

const JsonObjectHook& json_object_hook() {
    static const JsonObjectHook engine_default;
    const auto& hook = installed_hook();
    return hook ? *hook : engine_default;
}

void install_json_object_hook(std::unique_ptr<JsonObjectHook> hook) { installed_hook() = std::move(hook); }

namespace {
ObjectJsonWriter& installed_object_writer() {
    static ObjectJsonWriter writer = nullptr;
    return writer;
}
}  // namespace

void install_object_json_writer(ObjectJsonWriter writer) { installed_object_writer() = writer; }

// ---------------------------------------------------------------- scalars

namespace {

std::string float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return py_repr_float(d);
}

void append_u_escape(std::string& out, unsigned unit) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%04x", unit);
    out += buf;
}

// Printable ASCII other than the quote and the backslash is written as it is.
constexpr bool plain_ascii(unsigned char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; }

// Whether any of the eight bytes of `w` is not plain: a control character,
// DEL, the quote, the backslash, or a byte of a multi-byte character.
bool needs_escape_in(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const auto has_zero = [&](uint64_t x) { return (x - ones) & ~x & highs; };
    return (((w - ones * 0x20) & ~w) | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\')) |
            has_zero(w ^ (ones * 0x7f)) | w) &
           highs;
}

// The end of the run of plain characters that starts at `i`.
size_t plain_run_end(std::string_view text, size_t i) {
    // Eight bytes at a time while none of them needs a look of its own.
    while (i + 8 <= text.size()) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (needs_escape_in(w)) break;
        i += 8;
    }
    while (i < text.size() && plain_ascii(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// The bytes written as they are in a quoted text.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0; c < 256; ++c) plain[c] = plain_ascii(static_cast<unsigned char>(c));
    }
};
constexpr PlainBytes kPlainBytes;

// Whether no character of the text needs an escape: a short text byte by
// byte, a longer one eight bytes at a time, its last word read where it ends.
bool all_plain(std::string_view text) {
    const size_t n = text.size();
    if (n < 16) {
        for (const char c : text)
            if (!kPlainBytes.plain[static_cast<unsigned char>(c)]) return false;
        return true;
    }
    uint64_t w;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&w, text.data() + i, 8);
        if (needs_escape_in(w)) return false;
    }
    std::memcpy(&w, text.data() + n - 8, 8);
    return !needs_escape_in(w);
}

void append_quoted(std::string& out, std::string_view text) {
    const size_t n = text.size();
    if (n < 16) {
        // Short texts (keys, kinds, names), most of all: checked and copied
        // in one pass, then written with their quotes in one append.
        char quoted[18];
        quoted[0] = '"';
        bool plain = true;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            plain &= kPlainBytes.plain[c];
            quoted[i + 1] = static_cast<char>(c);
        }
        if (plain) {
            quoted[n + 1] = '"';
            out.append(quoted, n + 2);
            return;
        }
    } else if (all_plain(text)) {
        // A longer text with nothing to escape: one write. One append,
        // not a resize (which would first fill the bytes).
        char quoted[64];
        if (text.size() + 2 <= sizeof quoted) {
            quoted[0] = '"';
            std::memcpy(quoted + 1, text.data(), text.size());
            quoted[text.size() + 1] = '"';
            out.append(quoted, text.size() + 2);
            return;
        }
        out += '"';
        out.append(text.data(), text.size());
        out += '"';
        return;
    }
    out += '"';
    for (size_t i = 0; i < text.size();) {
        // Runs of plain characters in one append: most texts are nothing else.
        const size_t run = plain_run_end(text, i);
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            continue;
        }
        char32_t cp = next_code_point(text, i);
        switch (cp) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            default: break;
        }
        if (cp >= 0x20 && cp <= 0x7e) {
            out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            append_u_escape(out, static_cast<unsigned>(cp));
        } else {
            char32_t v = cp - 0x10000;
            append_u_escape(out, 0xd800 | static_cast<unsigned>(v >> 10));
            append_u_escape(out, 0xdc00 | static_cast<unsigned>(v & 0x3ff));
        }
    }
    out += '"';
}

// ---------------------------------------------------------------- key order

// Map keys are ordered as the host orders them before they are written: texts
// among texts (by code point), numbers among numbers; any other mix is refused.
enum class KeyClass { Text, Number, None, Other };

struct Key {
    KeyClass cls = KeyClass::Other;
    // Numbers: exactly one of these describes the value.
    enum { Int, Float, BigInt } num = Int;
    int64_t i = 0;
    double d = 0;
    std::string digits;  // BigInt: decimal text with optional sign
    const Value* value = nullptr;
    size_t position = 0;  // of the entry in its map
};

// Compares two decimal integer texts (optional leading "-", no leading zeros).
int compare_integer_texts(const std::string& a, const std::string& b) {
    bool na = !a.empty() && a[0] == '-', nb = !b.empty() && b[0] == '-';
    if (na != nb) return na ? -1 : 1;
    std::string_view ma = std::string_view(a).substr(na ? 1 : 0), mb = std::string_view(b).substr(nb ? 1 : 0);
    int mag = ma.size() != mb.size() ? (ma.size() < mb.size() ? -1 : 1) : ma.compare(mb) < 0 ? -1 : ma.compare(mb) > 0;
    return na ? -mag : mag;
}

// Exact comparison of an integer (as decimal text) with a finite double.
int compare_integer_with_double(const std::string& digits, double d) {
    double whole = std::floor(d);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    std::string w = buf;
    if (w == "-0") w = "0";
    int c = compare_integer_texts(digits, w);
    if (c != 0) return c;
    return d > whole ? -1 : 0;
}

std::string integer_digits(const Key& k) { return k.num == Key::BigInt ? k.digits : std::to_string(k.i); }

// Strict weak order on numbers; NaN sorts after every other number.
bool number_less(const Key& a, const Key& b) {
    bool a_float = a.num == Key::Float, b_float = b.num == Key::Float;
    if (a_float && b_float) {
        if (std::isnan(a.d) || std::isnan(b.d)) return !std::isnan(a.d) && std::isnan(b.d);
        return a.d < b.d;
    }
    if (!a_float && !b_float) {
        if (a.num == Key::Int && b.num == Key::Int) return a.i < b.i;
        return compare_integer_texts(integer_digits(a), integer_digits(b)) < 0;
    }
    const Key& f = a_float ? a : b;
    const Key& n = a_float ? b : a;
    int c;  // sign of (n - f)
    if (std::isnan(f.d)) c = -1;
    else if (std::isinf(f.d)) c = f.d > 0 ? -1 : 1;
    else c = compare_integer_with_double(integer_digits(n), f.d);
    return a_float ? c > 0 : c < 0;
}

// ---------------------------------------------------------------- writer

constexpr const char* kActivity = "while encoding a JSON object";

class Writer {
public:
    Writer(const JsonObjectHook& hook, bool sort_keys, bool compact = false)
        : hook_(hook), sort_keys_(sort_keys), compact_(compact) {}

    void write(const Value& v, int level) {
        using K = Value::Kind;
        switch (v.kind()) {
            case K::None: out_.append("null", 4); return;
            case K::Bool: out_ += v.as_bool() ? "true" : "false"; return;
            case K::Int: append_int(v.as_int()); return;
            case K::Float: out_ += float_text(v.as_double()); return;
            case K::Str:
            case K::Enum: append_quoted(out_, v.as_str()); return;
            case K::List:
            case K::Tuple: write_sequence(v, level); return;
            case K::Dict: write_dict(v, level); return;
            case K::Object: write_object(v, level); return;
        }
    }

    std::string take() { return std::move(out_); }

private:
    void newline(int level) {
        if (!compact_) append_json_newline(out_, level);
    }

    // What comes before an item of a container: its opening `open` (first
    // item) or the separator, then the item's line break.
    void lead_in(char open, bool first, int level) {
        if (!compact_) return append_json_break(out_, first ? open : ',', level);
        if (first)
            out_ += open;
        else
            out_.append(", ", 2);
    }

    void append_int(int64_t i) { append_json_int(out_, i); }

    void enter(const void* id) { path_.enter(id); }
    void leave() { path_.leave(); }

    void write_sequence(const Value& v, int level) {
        const ValueList& items = v.items();
        if (items.empty()) {
            out_ += "[]";
            return;
        }
        NestingGuard guard(kActivity);
        enter(v.identity());
        for (size_t i = 0; i < items.size(); ++i) {
            lead_in('[', i == 0, level + 1);
            write(items[i], level + 1);
        }
        newline(level);
        out_ += ']';
        leave();
    }

    Key classify(const Value& k) const {
        Key key;
        key.value = &k;
        switch (k.kind()) {
            case Value::Kind::Str:
            case Value::Kind::Enum: key.cls = KeyClass::Text; break;
            case Value::Kind::None: key.cls = KeyClass::None; break;
            case Value::Kind::Bool:
            case Value::Kind::Int:
                key.cls = KeyClass::Number;
                key.num = Key::Int;
                key.i = k.as_int();
                break;
            case Value::Kind::Float:
                key.cls = KeyClass::Number;
                key.num = Key::Float;
                key.d = k.as_double();
                break;
            case Value::Kind::Object:
                if (auto digits = hook_.integer_text(*k.as_object())) {
                    key.cls = KeyClass::Number;
                    key.num = Key::BigInt;
                    key.digits = *digits;
                }
                break;
            default: break;
        }
        return key;
    }

    std::string key_text(const Key& k) const {
        const Value& v = *k.value;
        switch (k.cls) {
            case KeyClass::Text: return v.as_str();
            case KeyClass::None: return "null";
            case KeyClass::Number:
                if (v.is_bool()) return v.as_bool() ? "true" : "false";
                if (k.num == Key::Float) return float_text(k.d);
                return integer_digits(k);
            case KeyClass::Other: break;
        }
        throw TypeError("keys must be str, int, float, bool or None, not " + v.type_name());
    }

    void sort_keys(std::vector<Key>& keys) const {
        if (keys.size() < 2) return;
        for (size_t i = 1; i < keys.size(); ++i) {
            const Key &a = keys[0], &b = keys[i];
            if (a.cls != b.cls || a.cls == KeyClass::None)
                throw TypeError("'<' not supported between instances of '" + b.value->type_name() + "' and '" +
                                a.value->type_name() + "'");
        }
        switch (keys[0].cls) {
            case KeyClass::Text:
                std::stable_sort(keys.begin(), keys.end(),
                                 [](const Key& a, const Key& b) { return a.value->as_str() < b.value->as_str(); });
                break;
            case KeyClass::Number: std::stable_sort(keys.begin(), keys.end(), number_less); break;
            default: break;  // refused when the keys are written
        }
    }

    void write_dict(const Value& v, int level) {
        const Dict& dict = v.as_dict();
        if (dict.empty()) {
            out_ += "{}";
            return;
        }
        NestingGuard guard(kActivity);
        enter(v.identity());
        const auto& items = dict.items();
        if (std::all_of(items.begin(), items.end(), [](const Dict::Item& item) { return item.first.is_text(); })) {
            write_text_keyed(dict, level);
            leave();
            return;
        }
        // One key list per nesting depth, kept from map to map: a map's keys
        // are done with before another map at its depth begins.
        const size_t depth = static_cast<size_t>(level);
        if (key_lists_.size() <= depth) key_lists_.resize(depth + 1);
        std::vector<Key>& keys = key_lists_[depth];
        keys.clear();
        keys.reserve(dict.size());
        for (const auto& item : dict.items()) {
            keys.push_back(classify(item.first));
            keys.back().position = keys.size() - 1;
        }
        if (sort_keys_) sort_keys(keys);
        bool first = true;
        for (const Key& k : keys) {
            lead_in('{', first, level + 1);
            first = false;
            if (k.cls == KeyClass::Text)
                append_quoted(out_, k.value->as_str());
            else
                append_quoted(out_, key_text(k));
            out_ += ": ";
            write(dict.items()[k.position].second, level + 1);
        }
        newline(level);
        out_ += '}';
        leave();
    }

    void write_member(const Dict::Item& item, bool first, int level) {
        lead_in('{', first, level + 1);
        append_quoted(out_, item.first.as_str());
        out_.append(": ", 2);
        write(item.second, level + 1);
    }

    // A map whose keys are all texts, the usual kind.
    void write_text_keyed(const Dict& dict, int level) {
        const auto& items = dict.items();
        if (!sort_keys_) {
            for (size_t i = 0; i < items.size(); ++i) write_member(items[i], i == 0, level);
        } else {
            const std::vector<uint32_t>& order = sorted_order(dict, static_cast<size_t>(level));
            for (size_t i = 0; i < order.size(); ++i) write_member(items[order[i]], i == 0, level);
        }
        newline(level);
        out_ += '}';
    }

    // The positions of the map's text keys in sorted order. Maps written one
    // after another at one depth mostly hold the same keys in the same order
    // (the fields of objects of one kind): the order found for the last map
    // at that depth is taken again when its keys match.
    const std::vector<uint32_t>& sorted_order(const Dict& dict, size_t depth) {
        if (sorted_orders_.size() <= depth) sorted_orders_.resize(depth + 1);
        SortedOrder& last = sorted_orders_[depth];
        const auto& items = dict.items();
        bool same = last.keys.size() == items.size();
        for (size_t i = 0; same && i < items.size(); ++i) same = last.keys[i] == items[i].first.as_str();
        if (same) return last.order;
        last.keys.resize(items.size());
        last.order.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            last.keys[i] = items[i].first.as_str();
            last.order[i] = static_cast<uint32_t>(i);
        }
        // Texts compare by code point, which is the order of their UTF-8 bytes;
        // equal texts (never two keys of one map) keep their positions.
        const std::vector<std::string>& keys = last.keys;
        std::sort(last.order.begin(), last.order.end(), [&keys](uint32_t a, uint32_t b) {
            const int c = keys[a].compare(keys[b]);
            return c < 0 || (c == 0 && a < b);
        });
        return last.order;
    }

    void write_object(const Value& v, int level) {
        const Object& obj = *v.as_object();
        if (auto digits = hook_.integer_text(obj)) {
            out_ += *digits;
            return;
        }
        // Each conversion may yield yet another object to convert: the chain
        // counts as nesting, and ends where nesting does.
        NestingGuard guard(kActivity);
        const void* id = hook_.identity(obj);
        enter(id);
        write(hook_.convert(v), level);
        leave();
    }

    const JsonObjectHook& hook_;
    const bool sort_keys_;
    const bool compact_;
    std::string out_;
    JsonPath path_;
    // A deque: lists for deeper maps are added while a shallower one is in use.
    std::deque<std::vector<Key>> key_lists_;
    struct SortedOrder {
        std::vector<std::string> keys;  // of the last map sorted, in its order
        std::vector<uint32_t> order;
    };
    std::deque<SortedOrder> sorted_orders_;  // one per depth, as key_lists_
};

}  // namespace

std::string sorted_pretty_json(const Value& value, const JsonObjectHook& hook) {
    Writer w(hook, true);
    w.write(value, 0);
    return w.take();
}

std::string sorted_pretty_json(const Value& value) {
    if (const ObjectJsonWriter writer = installed_object_writer()) {
        std::string out;
        if (writer(value, out)) return out;
    }
    return sorted_pretty_json(value, json_object_hook());
}

void append_sorted_pretty_json(std::string& out, const Value& value) {
    if (const ObjectJsonWriter writer = installed_object_writer()) {
        const size_t mark = out.size();
        if (writer(value, out)) return;
        out.resize(mark);
    }
    out += sorted_pretty_json(value, json_object_hook());
}

std::string pretty_json(const Value& value) {
    Writer w(json_object_hook(), false);
    w.write(value, 0);
    return w.take();
}

std::string compact_json(const Value& value) {
    Writer w(json_object_hook(), false, true);
    w.write(value, 0);
    return w.take();
}

std::optional<std::string> pprint(const Value& stuff, bool as_string) {
    std::string text = sorted_pretty_json(stuff);
    if (as_string) return text;
    std::cout << text << '\n' << std::flush;
    return std::nullopt;
}

void append_json_quoted(std::string& out, std::string_view text) { append_quoted(out, text); }

bool json_text_is_plain(std::string_view text) { return all_plain(text); }

void append_json_int(std::string& out, int64_t i) {
    char buf[24];
    const auto done = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, static_cast<size_t>(done.ptr - buf));
}

void JsonPath::enter(const void* id) {
    const size_t scanned = std::min(depth_, kScannedLevels);
    if (std::find(scanned_, scanned_ + scanned, id) != scanned_ + scanned)
        throw ValueError("Circular reference detected");
    if (depth_ < kScannedLevels) {
        scanned_[depth_++] = id;
        return;
    }
    if (!deep_active_.insert(id).second) throw ValueError("Circular reference detected");
    deeper_.push_back(id);
    ++depth_;
}

void JsonPath::leave() {
    if (depth_ > kScannedLevels) {
        deep_active_.erase(deeper_.back());
        deeper_.pop_back();
    }
    --depth_;
}

std::string json_float_text(double d) { return float_text(d); }

}  // namespace velmora
