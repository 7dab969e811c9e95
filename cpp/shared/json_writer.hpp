// The engine's one JSON layout: keys sorted, four-space indentation, ASCII-only
// output. Generated names hash this text, so it must match the host's
// json.dumps(x, sort_keys=True, indent=4) byte for byte.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// Decides what the writer puts in the place of an object (a Value of kind
// Object), the only kind it cannot write by itself.
class JsonObjectHook {
public:
    virtual ~JsonObjectHook() = default;
    // Decimal text of an integer wider than the engine's 64 bits that travels
    // as an object (the engine's BigInteger answers by default); such an
    // object is written as a number, never converted.
    virtual std::optional<std::string> integer_text(const Object& obj) const;
    // Identity of the object for cycle detection; wrappers of one host object
    // must answer the same.
    virtual const void* identity(const Object& obj) const;
    // The value written in the object's place; written again by the same rules.
    // Without a host, an object is written through its `to_dict` or
    // `model_dump` method, else as the name of its type.
    virtual Value convert(const Value& obj) const;
};

// The hook in force: the host's once installed, the engine's own before.
const JsonObjectHook& json_object_hook();
// Called once by the host layer when it loads.
void install_json_object_hook(std::unique_ptr<JsonObjectHook> hook);

// Writes the text sorted_pretty_json(value) gives for values that hold
// objects a higher layer can write straight from their fields, without the
// plain maps the hook would convert them to first; returns false, writing
// nothing, to leave a value to the general writer. The text must be the
// general writer's. Filled once by that layer when it initialises.
using ObjectJsonWriter = bool (*)(const Value& value, std::string& out);
void install_object_json_writer(ObjectJsonWriter writer);

// The containers on the path a writer is in, so that one holding itself is
// refused as the host refuses it. Paths are short: the first levels are
// searched in order, deeper ones through a set.
class JsonPath {
public:
    // Throws ValueError("Circular reference detected") if `id` is on the path.
    void enter(const void* id);
    void leave();

private:
    static constexpr size_t kScannedLevels = 32;
    // The first levels in place: a writer is made for each text it writes,
    // and most texts are a few levels deep.
    const void* scanned_[kScannedLevels];
    size_t depth_ = 0;
    std::vector<const void*> deeper_;              // the levels past kScannedLevels, in order
    std::unordered_set<const void*> deep_active_;  // the same, to search
};

// Appends the decimal digits of `i`, without a string of their own.
void append_json_int(std::string& out, int64_t i);

// Appends `text` as a JSON string the way the host's json.dumps writes it by
// default: ASCII only, other characters as \uXXXX escapes (surrogate pairs
// beyond U+FFFF).
void append_json_quoted(std::string& out, std::string_view text);
// Whether append_json_quoted writes the text as it is, between its quotes.
bool json_text_is_plain(std::string_view text);

namespace json_layout {
// A line break and the indentation of the first levels, after the character
// `Lead` that comes before the break ('{', '[' or ','), so that most breaks
// are one append; a break with nothing before it is read one character in.
template <char Lead>
struct Lines {
    static constexpr size_t kLevels = 32;
    char text[2 + kLevels * 4];
    constexpr Lines() : text() {
        text[0] = Lead;
        text[1] = '\n';
        for (size_t i = 2; i < sizeof text; ++i) text[i] = ' ';
    }
};
template <char Lead>
inline constexpr Lines<Lead> kLines{};
}  // namespace json_layout

// A line break and the indentation of `level` (four spaces each). Inline:
// writers call it for every line they write.
inline void append_json_newline(std::string& out, int level) {
    const auto& lines = json_layout::kLines<'\n'>;
    if (static_cast<size_t>(level) <= lines.kLevels) {
        out.append(lines.text + 1, static_cast<size_t>(level) * 4 + 1);
        return;
    }
    out += '\n';
    out.append(static_cast<size_t>(level) * 4, ' ');
}

// `lead` ('{', '[' or ',') and then the line break of `level`.
inline void append_json_break(std::string& out, char lead, int level) {
    if (static_cast<size_t>(level) <= json_layout::Lines<','>::kLevels) {
        const char* text = lead == ',' ? json_layout::kLines<','>.text
                           : lead == '{' ? json_layout::kLines<'{'>.text
                                         : json_layout::kLines<'['>.text;
        out.append(text, static_cast<size_t>(level) * 4 + 2);
        return;
    }
    out += lead;
    append_json_newline(out, level);
}

// A float as the host's json.dumps writes it (NaN and the infinities by name).
std::string json_float_text(double d);

// Throws TypeError for a map key that is not a text, number, bool or None, or
// for keys that cannot be ordered against each other; ValueError for a
// container that contains itself; RecursionError for values (or chains of
// object conversions) nested deeper than kMaxNestingDepth. The first form
// writes objects through the installed object writer when there is one.
std::string sorted_pretty_json(const Value& value);
std::string sorted_pretty_json(const Value& value, const JsonObjectHook& hook);

// Appends what sorted_pretty_json(value) returns to `out`.
void append_sorted_pretty_json(std::string& out, const Value& value);

// The same layout with map members in their stored order, as the request
// dumps write their files.
std::string pretty_json(const Value& value);

// One line, as the host's json.dumps(x) writes it: ", " between items, ": "
// after keys, map members in their stored order, ASCII only.
std::string compact_json(const Value& value);

// The text with `as_string`; otherwise prints it and a line feed to standard
// output and returns nothing.
std::optional<std::string> pprint(const Value& stuff, bool as_string = false);

}  // namespace velmora
