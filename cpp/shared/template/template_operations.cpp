// Operators, attribute and item access, method calls and iteration over
// engine values, with the host language's semantics as the template
// language inherits them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "shared/errors.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/template/template_runtime.hpp"
#include "shared/text.hpp"

namespace velmora::tmpl {

namespace {

using K = Value::Kind;

// How undefined values name the object they were looked up on.
std::string object_description(const Value& v) {
    if (v.is_none()) return "None";
    return v.type_name() + " object";
}

}  // namespace

// Returns the undefined value rather than throwing it, so a template can test for a missing
// attribute; call_method_of, which cannot go on without one, hands it straight to fail_undefined.
Value missing_attribute(const Value& obj, const std::string& name) {
    return make_undefined(py_repr_string(object_description(obj)) + " has no attribute " + py_repr_string(name));
}

namespace {

// The key is printed in its repr form, so the message tells the number 1 from the text '1'.
Value missing_element(const Value& obj, const Value& key) {
    return make_undefined(py_repr_string(object_description(obj)) + " has no element " + py_repr(key));
}

// Every attribute name the host's str, list and dict types have: on a dict
// such a name finds the method, not the item of that key.
const std::unordered_set<std::string_view>& str_attribute_names() {
    // Holds more names than str_methods() implements. The surplus lets call_method_of say that a
    // method is not supported instead of claiming that it does not exist. The views point at
    // string literals, which live as long as the program.
    static const std::unordered_set<std::string_view> names{
        "capitalize", "casefold",   "center",     "count",        "encode",     "endswith",   "expandtabs",
        "find",       "format",     "format_map", "index",        "isalnum",    "isalpha",    "isascii",
        "isdecimal",  "isdigit",    "isidentifier", "islower",    "isnumeric",  "isprintable", "isspace",
        "istitle",    "isupper",    "join",       "ljust",        "lower",      "lstrip",     "maketrans",
        "partition",  "removeprefix", "removesuffix", "replace",  "rfind",      "rindex",     "rjust",
        "rpartition", "rsplit",     "rstrip",     "split",        "splitlines", "startswith", "strip",
        "swapcase",   "title",      "translate",  "upper",        "zfill"};
    return names;
}
const std::unordered_set<std::string_view>& list_attribute_names() {
    static const std::unordered_set<std::string_view> names{"append", "clear",  "copy",    "count", "extend", "index",
                                                            "insert", "pop",    "remove",  "reverse", "sort"};
    return names;
}
const std::unordered_set<std::string_view>& tuple_attribute_names() {
    static const std::unordered_set<std::string_view> names{"count", "index"};
    return names;
}
const std::unordered_set<std::string_view>& dict_attribute_names() {
    static const std::unordered_set<std::string_view> names{"clear", "copy",    "fromkeys",   "get",    "items", "keys",
                                                            "pop",   "popitem", "setdefault", "update", "values"};
    return names;
}

// Answers whether the host type has the name, not whether the engine can run it; that is what
// find_builtin_method is for. An enum value is treated as its text and shares the names of str.
bool has_builtin_attribute(const Value& v, std::string_view name) {
    switch (v.kind()) {
        case K::Str:
        case K::Enum: return str_attribute_names().count(name) > 0;
        case K::List: return list_attribute_names().count(name) > 0;
        case K::Tuple: return tuple_attribute_names().count(name) > 0;
        case K::Dict: return dict_attribute_names().count(name) > 0;
        default: return false;
    }
}

// Marked noreturn because the cases in binary_op end with this call and have no break after it.
[[noreturn]] void unsupported_operands(const char* op, const Value& a, const Value& b) {
    throw TypeError(std::string("unsupported operand type(s) for ") + op + ": '" + a.type_name() + "' and '" +
                    b.type_name() + "'");
}

[[noreturn]] void integer_overflow() { throw TemplateRuntimeError("integer overflow in template arithmetic"); }

// Reports overflow as a template error. The builtin is used because a plain signed addition that
// overflows is undefined behaviour and could not be tested afterwards.
int64_t add_int(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) integer_overflow();
    return r;
}
int64_t sub_int(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) integer_overflow();
    return r;
}
int64_t mul_int(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) integer_overflow();
    return r;
}

// Python's float divmod.
std::pair<double, double> float_divmod(double vx, double wx) {
    // fmod gives a remainder with the sign of vx, whereas the result must follow wx. For -7.5 and
    // 2.0 it yields -1.5 and a quotient of -3; the signs differ, so they become 0.5 and -4. wx
    // must not be zero, which binary_op checks beforehand.
    double mod = std::fmod(vx, wx);
    double div = (vx - mod) / wx;
    if (mod != 0.0) {
        if ((wx < 0) != (mod < 0)) {
            mod += wx;
            div -= 1.0;
        }
    } else {
        // A zero remainder takes the sign of the divisor, so 4.0 and -2.0 give -0.0.
        mod = std::copysign(0.0, wx);
    }
    double floordiv;
    if (div != 0.0) {
        floordiv = std::floor(div);
        // div should already be whole, but rounding may leave it just under the true value, and
        // floor would then land one too low. A gap above 0.5 reveals that case.
        if (div - floordiv > 0.5) floordiv += 1.0;
    } else {
        // A quotient of zero keeps the sign that the real division would have.
        floordiv = std::copysign(0.0, vx / wx);
    }
    return {floordiv, mod};
}

// Squares the base once per bit of the exponent: for 3 to the 5th, result goes to 3, base to 9 and
// 81, and result to 243. An exponent of 0 gives 1, and a negative one must not come here, as the
// loop would return 1 for it.
int64_t int_pow(int64_t base, int64_t exp) {
    int64_t result = 1;
    while (exp > 0) {
        if (exp & 1) result = mul_int(result, base);
        exp >>= 1;
        // No squaring after the last bit, since that unused square might overflow: 3 to the 32nd
        // fits, but its square does not.
        if (exp) base = mul_int(base, base);
    }
    return result;
}

// Zero or negative times give an empty value of the same kind. A tuple stays a tuple, while an
// enum comes back as plain text.
Value repeat(const Value& seq, int64_t times) {
    if (seq.is_text()) {
        std::string out;
        const std::string& s = seq.as_str();
        if (times > 0) {
            out.reserve(s.size() * static_cast<size_t>(times));
            for (int64_t i = 0; i < times; ++i) out += s;
        }
        return Value(std::move(out));
    }
    ValueList items;
    if (times > 0)
        for (int64_t i = 0; i < times; ++i) items.insert(items.end(), seq.items().begin(), seq.items().end());
    return seq.is_tuple() ? Value::tuple(std::move(items)) : Value::list(std::move(items));
}

bool is_repeatable(const Value& v) { return v.is_text() || v.is_sequence(); }
bool is_integral(const Value& v) { return v.is_int() || v.is_bool(); }

// Code points of a text as one-character texts.
void split_characters(std::string_view s, ValueList& out) {
    for (size_t i = 0; i < s.size();) {
        size_t start = i;
        // This call moves i past the code point, and nothing else in the loop advances it.
        next_code_point(s, i);
        out.emplace_back(std::string(s.substr(start, i - start)));
    }
}

// Byte offset of code point `index` (clamped to the end).
size_t code_point_offset(std::string_view s, size_t index) {
    size_t i = 0;
    // Code points differ in width, so the offset can only be found by walking: in "héllo" code
    // point 2 starts at byte 3.
    for (size_t k = 0; k < index && i < s.size(); ++k) next_code_point(s, i);
    return i;
}

// The code points at start, start + step, ... (before stop) of a text, with
// bounds already clamped as a slice clamps them. Walks the text once and
// allocates only the result, whatever the text's length.
std::string slice_text(std::string_view s, bool ascii, int64_t start, int64_t stop, int64_t step) {
    std::string out;
    // Settles the empty selection first, because the unsigned spans below would wrap if there were
    // nothing between start and stop.
    if (step > 0 ? start >= stop : start <= stop) return out;
    if (ascii) {
        // In pure ASCII a code point index is also a byte index, so no walking is needed.
        for (int64_t i = start; step > 0 ? i < stop : i > stop; i += step) out += s[static_cast<size_t>(i)];
        return out;
    }
    // The picked indices in increasing order: first .. last by |step|.
    const uint64_t stride = step > 0 ? static_cast<uint64_t>(step) : 0 - static_cast<uint64_t>(step);
    const uint64_t span = step > 0 ? static_cast<uint64_t>(stop - start - 1) : static_cast<uint64_t>(start - stop - 1);
    const uint64_t count = span / stride + 1;
    // A backward slice is turned round to start at its lowest index. With start 8, stop 1 and step
    // -3 the span is 6, the count 3 and first is 8 - 2 * 3 = 2, so the visited indices 2, 5, 8 are
    // the picked ones in reverse.
    const uint64_t first = step > 0 ? static_cast<uint64_t>(start) : static_cast<uint64_t>(start) - (count - 1) * stride;
    // Hands each picked code point to take in ascending order, because the text can only be
    // decoded forwards. It keeps no state between runs, so the backward case can run it twice.
    auto for_each_picked = [&](auto&& take) {
        size_t offset = code_point_offset(s, static_cast<size_t>(first));
        for (uint64_t k = 0; k < count; ++k) {
            size_t end = offset;
            next_code_point(s, end);
            take(s.substr(offset, end - offset));
            // After the last pick there is no skipping on, so a large stride does not walk the
            // rest of the text. The skip starts at 1 because end already lies one code point
            // further.
            if (k + 1 < count) {
                offset = end;
                for (uint64_t skip = 1; skip < stride && offset < s.size(); ++skip) next_code_point(s, offset);
            }
        }
    };
    if (step > 0) {
        for_each_picked([&](std::string_view cp) { out += cp; });
        return out;
    }
    // Backwards: measured in one pass, written from the end in a second.
    size_t total = 0;
    // The total number of bytes must be known before anything is written, as the code points may
    // differ in width.
    for_each_picked([&](std::string_view cp) { total += cp.size(); });
    out.resize(total);
    for_each_picked([&](std::string_view cp) {
        // total is now the write position. It falls by the width of each code point, so the first
        // one visited lands last, and it reaches 0 with the final one. The bytes within a code
        // point keep their order.
        total -= cp.size();
        out.replace(total, cp.size(), cp);
    });
    return out;
}

// Changes index in place, and callers go on to use the adjusted value. With size 3, -1 becomes 2
// and is accepted, while -4 becomes -1 and is refused, as is 3.
bool normalize_index(int64_t& index, size_t size) {
    if (index < 0) index += static_cast<int64_t>(size);
    return index >= 0 && static_cast<size_t>(index) < size;
}

// ---------------------------------------------------------------- methods

const Value* arg_at(const ValueList& args, const Dict& kwargs, size_t i, const char* name) {
    // A positional argument wins over a keyword of the same meaning. A null name means the
    // argument has no keyword form, and a null result means it was not given. The pointer refers
    // into args or kwargs and must not outlive them.
    if (i < args.size()) return &args[i];
    if (name && !kwargs.empty()) return kwargs.get(Value(name));
    return nullptr;
}

[[noreturn, gnu::noinline, gnu::cold]] void refuse_arg_count(std::string_view method, size_t given, size_t min,
                                                                   size_t max) {
    // A method with a fixed number of arguments reads "exactly", one with optional arguments "at
    // most" with its upper limit.
    throw TypeError(std::string(method) + "() takes " + (min == max ? "exactly " : "at most ") + std::to_string(max) +
                    " argument(s) (" + std::to_string(given) + " given)");
}

// Checked at every method call: the check stays inline, the message out of line.
inline void expect_args(std::string_view method, const ValueList& args, size_t min, size_t max) {
    // Counts positional arguments only; the methods below index args up to min without testing
    // again.
    if (args.size() < min || args.size() > max) refuse_arg_count(method, args.size(), min, max);
}

// The returned reference belongs to the text in v, so v has to stay alive while it is used.
const std::string& text_arg(const Value& v, std::string_view method) {
    if (!v.is_text())
        throw TypeError(std::string(method) + "() argument must be str, not " + v.type_name());
    return v.as_str();
}

std::string replace_text(std::string_view s, std::string_view old, std::string_view repl, int64_t count) {
    std::string out;
    out.reserve(s.size());
    // An empty search text needs its own branch, because find would match it at the same place
    // again and again and the loop below would never move on. Replacing "" by "-" in "ab" gives
    // "-a-b-", or "-a-b" with a count of 2.
    if (old.empty()) {
        // Inserts the replacement before every character and at the end.
        int64_t done = 0;
        size_t i = 0;
        while (i <= s.size()) {
            if (count >= 0 && done >= count) break;
            out += repl;
            ++done;
            if (i == s.size()) {
                // One past the size marks the end as done, so the tail is not appended below;
                // substr would throw for such a position.
                i = s.size() + 1;
                break;
            }
            size_t start = i;
            next_code_point(s, i);
            out.append(s.substr(start, i - start));
        }
        if (i <= s.size()) out.append(s.substr(i));
        return out;
    }
    size_t last = 0;
    int64_t done = 0;
    // A negative count means no limit. The search resumes behind each match, so the inserted text
    // is not searched again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
    for (size_t at = s.find(old); at != std::string_view::npos && (count < 0 || done < count);
         at = s.find(old, last)) {
        out.append(s.substr(last, at - last));
        out += repl;
        last = at + old.size();
        ++done;
    }
    out.append(s.substr(last));
    return out;
}

// strip/lstrip/rstrip with optional characters.
std::string strip_text(std::string_view s, const Value* chars, bool leading, bool trailing) {
    if (!chars || chars->is_none()) return std::string(strip_unicode_space(s, leading, trailing));
    // The characters form a set, not a prefix or suffix: stripping "xy" from "yxabyx" leaves "ab".
    // They are kept as code points, so a multi-byte character is matched whole.
    std::u32string set;
    const std::string& c = text_arg(*chars, "strip");
    for (size_t i = 0; i < c.size();) set += next_code_point(c, i);
    size_t begin = 0, end = s.size();
    if (leading) {
        while (begin < end) {
            size_t next = begin;
            if (set.find(next_code_point(s, next)) == std::u32string::npos) break;
            begin = next;
        }
    }
    if (trailing) {
        while (end > begin) {
            // Steps back over UTF-8 continuation bytes, those of the form 10xxxxxx, to the first
            // byte of the last code point. For "é", bytes C3 A9, it moves from A9 to C3.
            size_t start = end - 1;
            while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
            // Decoding advances its argument, so it works on a copy; start is still needed as the
            // new end.
            size_t probe = start;
            if (set.find(next_code_point(s, probe)) == std::u32string::npos) break;
            end = start;
        }
    }
    return std::string(s.substr(begin, end - begin));
}

Value split_text(std::string_view s, const Value* sep, const Value* maxsplit_v) {
    // Without a limit, or with None for it, -1 stands for unlimited.
    int64_t maxsplit = maxsplit_v && !maxsplit_v->is_none() ? maxsplit_v->as_int() : -1;
    ValueList parts;
    // Without a separator, a run of white space counts as one break and the ends yield no empty
    // parts, so "  a  b " gives "a" and "b" and an empty text gives an empty list.
    if (!sep || sep->is_none()) {
        size_t i = 0;
        auto skip_space = [&] {
            while (i < s.size()) {
                size_t next = i;
                if (!is_unicode_space(next_code_point(s, next))) break;
                i = next;
            }
        };
        skip_space();
        while (i < s.size()) {
            if (maxsplit >= 0 && static_cast<int64_t>(parts.size()) >= maxsplit) {
                parts.emplace_back(std::string(strip_unicode_space(s.substr(i), false, true)));
                return Value::list(std::move(parts));
            }
            size_t start = i;
            while (i < s.size()) {
                size_t next = i;
                if (is_unicode_space(next_code_point(s, next))) break;
                i = next;
            }
            parts.emplace_back(std::string(s.substr(start, i - start)));
            skip_space();
        }
        return Value::list(std::move(parts));
    }
    const std::string& d = text_arg(*sep, "split");
    // An empty separator would be found at the same offset forever.
    if (d.empty()) throw ValueError("empty separator");
    size_t last = 0;
    // Neighbouring separators do yield empty parts here: "a,,b" split at "," gives "a", "" and
    // "b".
    for (size_t at = s.find(d); at != std::string_view::npos; at = s.find(d, last)) {
        if (maxsplit >= 0 && static_cast<int64_t>(parts.size()) >= maxsplit) break;
        parts.emplace_back(std::string(s.substr(last, at - last)));
        last = at + d.size();
    }
    // The rest is added even when empty, so this mode returns at least one part.
    parts.emplace_back(std::string(s.substr(last)));
    return Value::list(std::move(parts));
}

bool affix_matches(std::string_view s, const Value& affix, bool prefix, std::string_view method) {
    auto one = [&](const Value& a) {
        const std::string& t = text_arg(a, method);
        if (t.size() > s.size()) return false;
        return prefix ? s.substr(0, t.size()) == t : s.substr(s.size() - t.size()) == t;
    };
    // A tuple matches when one of its texts does, and an empty tuple matches nothing. A list is
    // not accepted and ends in the TypeError of text_arg.
    if (affix.is_tuple()) {
        for (const Value& a : affix.items())
            if (one(a)) return true;
        return false;
    }
    return one(affix);
}

// ---- str

Value str_upper(const Value& self, const ValueList& args, const Dict&) {
    // The receiver needs no check: call_method_of finds this function only through the table for
    // texts and enums.
    expect_args("upper", args, 0, 0);
    return Value(to_upper(self.as_str()));
}

Value str_lower(const Value& self, const ValueList& args, const Dict&) {
    expect_args("lower", args, 0, 0);
    return Value(to_lower(self.as_str()));
}

Value str_replace(const Value& self, const ValueList& args, const Dict&) {
    expect_args("replace", args, 2, 3);
    // Without a third argument the count is -1, which replace_text takes as no limit.
    int64_t count = args.size() > 2 ? args[2].as_int() : -1;
    return Value(replace_text(self.as_str(), text_arg(args[0], "replace"), text_arg(args[1], "replace"), count));
}

template <bool Prefix>
Value str_affix(const Value& self, const ValueList& args, const Dict&) {
    // The template parameter picks name and direction at compile time, so both methods share one
    // body.
    const char* name = Prefix ? "startswith" : "endswith";
    expect_args(name, args, 1, 1);
    return Value(affix_matches(self.as_str(), args[0], Prefix, name));
}

template <bool Leading, bool Trailing>
Value str_strip(const Value& self, const ValueList& args, const Dict& kwargs) {
    expect_args(Leading && Trailing ? "strip" : Leading ? "lstrip" : "rstrip", args, 0, 1);
    return Value(strip_text(self.as_str(), arg_at(args, kwargs, 0, nullptr), Leading, Trailing));
}

Value str_split(const Value& self, const ValueList& args, const Dict& kwargs) {
    expect_args("split", args, 0, 2);
    // Both arguments may come by position or by keyword, as in split(maxsplit=1), where sep stays
    // null and white space separates.
    return split_text(self.as_str(), arg_at(args, kwargs, 0, "sep"), arg_at(args, kwargs, 1, "maxsplit"));
}

Value str_join(const Value& self, const ValueList& args, const Dict&) {
    expect_args("join", args, 1, 1);
    const std::string& s = self.as_str();
    ValueList items;
    // Takes whatever iterate_value accepts: joining over a dict joins its keys, over a text its
    // characters.
    iterate_value(args[0], items);
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator goes before each item but the first, so one item gives just itself and
        // none gives an empty text. Items that are not texts are refused rather than converted.
        if (i) joined += s;
        if (!items[i].is_text())
            throw TypeError("sequence item " + std::to_string(i) + ": expected str instance, " +
                            items[i].type_name() + " found");
        joined += items[i].as_str();
    }
    return Value(std::move(joined));
}

// ---- list

Value list_append(const Value& self, const ValueList& args, const Dict&) {
    expect_args("append", args, 1, 1);
    note_cycle_candidate(self, args[0]);
    self.items().push_back(args[0]);
    return Value();
}

// The variant for callers that give up their arguments: args[0] is moved into the list and must
// not be relied on afterwards.
Value list_append_taking(const Value& self, ValueList& args, const Dict&) {
    expect_args("append", args, 1, 1);
    // Has to precede the push_back, which moves args[0] away.
    note_cycle_candidate(self, args[0]);
    ValueList& items = self.items();
    // A list built by appends in a loop skips the first few doublings.
    if (items.capacity() == 0) items.reserve(8);
    items.push_back(std::move(args[0]));
    return Value();
}

Value list_extend(const Value& self, const ValueList& args, const Dict&) {
    expect_args("extend", args, 1, 1);
    // The new items are collected in a list of their own first. When a list is extended by itself,
    // inserting straight from its own storage would read from memory that the growing list has
    // released. A failed iteration also leaves the list unchanged.
    ValueList more;
    iterate_value(args[0], more);
    for (const Value& v : more) note_cycle_candidate(self, v);
    ValueList& items = self.items();
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return Value();
}

Value list_pop(const Value& self, const ValueList& args, const Dict&) {
    expect_args("pop", args, 0, 1);
    ValueList& items = self.items();
    // Tested before the index, so an empty list gets its own message instead of the out of range
    // one.
    if (items.empty()) throw IndexError("pop from empty list");
    int64_t index = args.empty() ? -1 : args[0].as_int();
    if (!normalize_index(index, items.size())) throw IndexError("pop index out of range");
    // Taken out before erase shifts the later items down over its place.
    Value out = std::move(items[static_cast<size_t>(index)]);
    items.erase(items.begin() + index);
    return out;
}

Value list_insert(const Value& self, const ValueList& args, const Dict&) {
    expect_args("insert", args, 2, 2);
    ValueList& items = self.items();
    int64_t index = args[0].as_int();
    int64_t size = static_cast<int64_t>(items.size());
    // Unlike pop, a position outside the list is clamped and not refused: with 3 items, -1 inserts
    // at 2, -9 at 0, and 9 at 3, which appends.
    if (index < 0) index = std::max<int64_t>(0, index + size);
    index = std::min(index, size);
    note_cycle_candidate(self, args[1]);
    items.insert(items.begin() + index, args[1]);
    return Value();
}

// ---- list and tuple

Value sequence_index(const Value& self, const ValueList& args, const Dict&) {
    expect_args("index", args, 1, 1);
    const ValueList& items = self.items();
    // Returns the first equal item; finding none is a ValueError, not -1.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == args[0]) return Value(static_cast<int64_t>(i));
    throw ValueError(py_repr(args[0]) + " is not in " + (self.is_tuple() ? "tuple" : "list"));
}

Value sequence_count(const Value& self, const ValueList& args, const Dict&) {
    expect_args("count", args, 1, 1);
    const ValueList& items = self.items();
    return Value(static_cast<int64_t>(std::count(items.begin(), items.end(), args[0])));
}

// ---- dict

Value dict_items(const Value& self, const ValueList& args, const Dict&) {
    expect_args("items", args, 0, 0);
    const Dict& d = self.as_dict();
    ValueList pairs;
    pairs.reserve(d.size());
    // The result is a new list, so a template that adds keys while looping over it does not
    // disturb the loop.
    for (const auto& [k, v] : d.items()) pairs.push_back(Value::tuple({k, v}));
    return Value::list(std::move(pairs));
}

template <bool Keys>
Value dict_keys_or_values(const Value& self, const ValueList& args, const Dict&) {
    expect_args(Keys ? "keys" : "values", args, 0, 0);
    const Dict& d = self.as_dict();
    ValueList items;
    items.reserve(d.size());
    // Both methods walk the entries in the same order, so keys and values of an unchanged dict
    // match up by position.
    for (const auto& [k, v] : d.items()) items.push_back(Keys ? k : v);
    return Value::list(std::move(items));
}

Value dict_get(const Value& self, const ValueList& args, const Dict&) {
    expect_args("get", args, 1, 2);
    const Value* found = self.as_dict().get(args[0]);
    // A key that is present wins whatever its value; only a missing key yields the second argument
    // or, without one, None.
    return found ? *found : args.size() > 1 ? args[1] : Value();
}

// The methods of one plain data kind, by name.
class BuiltinMethods {
public:
    // take is the variant that may move from its argument list. It stays null for a method without
    // one; in the tables below only append has it.
    struct Entry {
        std::string_view name;
        BuiltinMethod::Fn call;
        BuiltinMethod::TakeFn take = nullptr;
    };
    // Each method stores the address of this object as its table, and builtin_method_fits compares
    // it later, so the object must stay where it was built. The tables below are function-local
    // statics and meet that.
    BuiltinMethods(std::initializer_list<Entry> methods) {
        for (const Entry& m : methods) methods_.emplace(m.name, BuiltinMethod{this, m.call, m.take});
    }
    // The returned pointer stays valid as long as this object does, since the map is filled in the
    // constructor and not changed afterwards.
    const BuiltinMethod* find(std::string_view name) const {
        auto it = methods_.find(name);
        return it == methods_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string_view, BuiltinMethod> methods_;
};

const BuiltinMethods& str_methods() {
    // The names are kept as views, so an entry must be given a literal or other text that outlives
    // the table.
    static const BuiltinMethods methods{{"upper", &str_upper},
                                        {"lower", &str_lower},
                                        {"replace", &str_replace},
                                        {"startswith", &str_affix<true>},
                                        {"endswith", &str_affix<false>},
                                        {"strip", &str_strip<true, true>},
                                        {"lstrip", &str_strip<true, false>},
                                        {"rstrip", &str_strip<false, true>},
                                        {"split", &str_split},
                                        {"join", &str_join}};
    return methods;
}

const BuiltinMethods& list_methods() {
    static const BuiltinMethods methods{{"append", &list_append, &list_append_taking}, {"extend", &list_extend},
                                        {"pop", &list_pop},       {"insert", &list_insert},
                                        {"index", &sequence_index}, {"count", &sequence_count}};
    return methods;
}

const BuiltinMethods& tuple_methods() {
    static const BuiltinMethods methods{{"index", &sequence_index}, {"count", &sequence_count}};
    return methods;
}

const BuiltinMethods& dict_methods() {
    static const BuiltinMethods methods{{"items", &dict_items},
                                        {"keys", &dict_keys_or_values<true>},
                                        {"values", &dict_keys_or_values<false>},
                                        {"get", &dict_get}};
    return methods;
}

// The method table of a plain data kind, or null.
const BuiltinMethods* builtin_methods_of(const Value& v) {
    // The address returned also serves as an identity. Text and enum share one table, so a method
    // found for one fits the other.
    switch (v.kind()) {
        case K::Str:
        case K::Enum: return &str_methods();
        case K::List: return &list_methods();
        case K::Tuple: return &tuple_methods();
        case K::Dict: return &dict_methods();
        default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- output

void write_non_text_value(std::string& out, const Value& v) {
    switch (v.kind()) {
        case K::Str: out += v.as_str(); return;
        case K::Int: {
            // The longest 64-bit integer takes 20 characters with its sign, so 24 are enough and
            // the error code needs no check. to_chars writes no terminating zero, hence the append
            // up to res.ptr.
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, v.as_int());
            out.append(buf, res.ptr);
            return;
        }
        case K::None: out += "None"; return;
        case K::Bool: out += v.as_bool() ? "True" : "False"; return;
        case K::Float: out += py_repr_float(v.as_double()); return;
        case K::Object:
            // An undefined value prints as nothing here, whereas in arithmetic and ordering it
            // throws.
            if (is_undefined(v)) return;
            out += v.as_object()->str();
            return;
        default: out += py_str(v);
    }
}

std::string to_text(const Value& v) {
    if (v.is_str()) return v.as_str();
    std::string out;
    write_value(out, v);
    return out;
}

// ---------------------------------------------------------------- arithmetic

Value binary_op(BinOp op, const Value& a, const Value& b) {
    // Undefined operands come first, so the error names the missing variable or attribute and not
    // an operand type. With both undefined, the left one is reported.
    if (is_undefined(a)) fail_undefined(a);
    if (is_undefined(b)) fail_undefined(b);
    const bool numbers = a.is_number() && b.is_number();
    // One float operand turns the whole operation into floating point; otherwise the checked
    // integer functions are used.
    const bool floats = numbers && (a.is_float() || b.is_float());
    switch (op) {
        case BinOp::Add:
            if (numbers) {
                if (floats) return Value(a.as_double() + b.as_double());
                return Value(add_int(a.as_int(), b.as_int()));
            }
            if (a.is_text() && b.is_text()) return Value(a.as_str() + b.as_str());
            // Both must be lists or both tuples. A list plus a tuple goes on to the TypeError
            // below.
            if (a.is_sequence() && b.is_sequence() && a.is_tuple() == b.is_tuple()) {
                // Works on a copy, so neither operand changes.
                ValueList items = a.items();
                items.insert(items.end(), b.items().begin(), b.items().end());
                return a.is_tuple() ? Value::tuple(std::move(items)) : Value::list(std::move(items));
            }
            if (a.is_text() || a.is_sequence()) {
                const char* kind = a.is_text() ? "str" : a.is_tuple() ? "tuple" : "list";
                throw TypeError(std::string("can only concatenate ") + kind + " (not \"" + b.type_name() + "\") to " +
                                kind);
            }
            unsupported_operands("+", a, b);
        case BinOp::Sub:
            if (!numbers) unsupported_operands("-", a, b);
            if (floats) return Value(a.as_double() - b.as_double());
            return Value(sub_int(a.as_int(), b.as_int()));
        case BinOp::Mul:
            if (numbers) {
                if (floats) return Value(a.as_double() * b.as_double());
                return Value(mul_int(a.as_int(), b.as_int()));
            }
            // The count may stand on either side: "ab" * 3 and 3 * "ab" give the same.
            if (is_repeatable(a) && is_integral(b)) return repeat(a, b.as_int());
            if (is_integral(a) && is_repeatable(b)) return repeat(b, a.as_int());
            // The message names the type of the operand that should have been the count, so "ab" *
            // 1.5 complains about the float.
            if (is_repeatable(a) || is_repeatable(b))
                throw TypeError("can't multiply sequence by non-int of type '" +
                                (is_repeatable(a) ? b : a).type_name() + "'");
            unsupported_operands("*", a, b);
        case BinOp::Div:
            if (!numbers) unsupported_operands("/", a, b);
            if (b.as_double() == 0.0) throw ZeroDivisionError(floats ? "float division by zero" : "division by zero");
            // Division yields a float even for two integers: 7 / 2 is 3.5 and 4 / 2 is 2.0.
            return Value(a.as_double() / b.as_double());
        case BinOp::FloorDiv:
        case BinOp::Mod: {
            const bool div = op == BinOp::FloorDiv;
            if (!numbers) unsupported_operands(div ? "//" : "%", a, b);
            if (floats) {
                if (b.as_double() == 0.0)
                    throw ZeroDivisionError(div ? "float floor division by zero" : "float modulo by zero");
                auto [q, r] = float_divmod(a.as_double(), b.as_double());
                return Value(div ? q : r);
            }
            int64_t x = a.as_int(), y = b.as_int();
            if (y == 0) throw ZeroDivisionError(div ? "integer division or modulo by zero" : "integer modulo by zero");
            // The one quotient that does not fit 64 bits. C++ leaves both / and % undefined for
            // this pair, so it is caught before either runs: the quotient is an overflow, the
            // remainder simply 0.
            if (x == INT64_MIN && y == -1) {
                if (div) integer_overflow();
                return Value(0);
            }
            int64_t q = x / y, r = x % y;
            // C++ rounds towards zero, the template language downwards. For -7 and 2, q is -3 and
            // r is -1; the signs of r and y differ, so they become -4 and 1. An exact division
            // needs no change.
            if (r != 0 && ((r < 0) != (y < 0))) {
                r += y;
                q -= 1;
            }
            return Value(div ? q : r);
        }
        case BinOp::Pow:
            if (!numbers) unsupported_operands("** or pow()", a, b);
            // Integers stay integers only for an exponent of zero or more; 2 ** -1 goes on as
            // floats and gives 0.5.
            if (!floats && b.as_int() >= 0) return Value(int_pow(a.as_int(), b.as_int()));
            // Left to std::pow, this case would return an infinity instead of failing.
            if (a.as_double() == 0.0 && b.as_double() < 0)
                throw ZeroDivisionError("0.0 cannot be raised to a negative power");
            {
                const double x = a.as_double(), y = b.as_double();
                const double r = std::pow(x, y);
                // Infinity from finite operands means the result was too large. If an operand was
                // infinite already, infinity is a proper result and is returned.
                if (std::isinf(r) && std::isfinite(x) && std::isfinite(y))
                    throw OverflowError("(34, 'Numerical result out of range')");
                return Value(r);
            }
    }
    throw TemplateRuntimeError("unknown operator");
}

Value unary_minus(const Value& v) {
    if (is_undefined(v)) fail_undefined(v);
    if (v.is_float()) return Value(-v.as_double());
    // Subtracting from zero brings in the overflow check, needed because INT64_MIN has no positive
    // counterpart.
    if (v.is_int() || v.is_bool()) return Value(sub_int(0, v.as_int()));
    throw TypeError("bad operand type for unary -: '" + v.type_name() + "'");
}

Value unary_plus(const Value& v) {
    if (is_undefined(v)) fail_undefined(v);
    if (v.is_float()) return v;
    // Rebuilt from the integer so that a boolean becomes a number: plus true is 1.
    if (v.is_int() || v.is_bool()) return Value(v.as_int());
    throw TypeError("bad operand type for unary +: '" + v.type_name() + "'");
}

// ---------------------------------------------------------------- comparisons

namespace {

// -1, 0, 1; throws when the two cannot be ordered.
int order(const Value& a, const Value& b, const char* op) {
    if (is_undefined(a)) fail_undefined(a);
    if (is_undefined(b)) fail_undefined(b);
    if (a.is_number() && b.is_number()) {
        if (a.is_float() || b.is_float()) {
            double x = a.as_double(), y = b.as_double();
            if (std::isnan(x) || std::isnan(y)) return 2;  // unordered: every comparison false
            return x < y ? -1 : x > y ? 1 : 0;
        }
        int64_t x = a.as_int(), y = b.as_int();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is_text() && b.is_text()) {
        // Compares bytes as unsigned values, which for UTF-8 is also the order of the code points.
        int c = a.as_str().compare(b.as_str());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.is_sequence() && b.is_sequence() && a.is_tuple() == b.is_tuple()) {
        const ValueList &x = a.items(), &y = b.items();
        // Lives until the return, so it spans the recursive call for items that are themselves
        // lists or tuples.
        NestingGuard guard("in comparison");
        size_t n = std::min(x.size(), y.size());
        // The first unequal pair decides: [1, 5] comes before [1, 7, 0] because 5 < 7, whatever
        // the lengths. Equal pairs are passed over by ==, so items that have no order do no harm
        // while they are equal.
        for (size_t i = 0; i < n; ++i)
            if (!(x[i] == y[i])) return order(x[i], y[i], op);
        // With one a prefix of the other, the shorter comes first.
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    throw TypeError(std::string("'") + op + "' not supported between instances of '" + a.type_name() + "' and '" +
                    b.type_name() + "'");
}

}  // namespace

bool compare(CmpOp op, const Value& a, const Value& b) {
    switch (op) {
        // Equality does not go through order, so values of different types can be compared here
        // without its TypeError.
        case CmpOp::Eq: return a == b;
        case CmpOp::Ne: return !(a == b);
        case CmpOp::Lt: return order(a, b, "<") == -1;
        // Lists the accepted results instead of negating the opposite comparison, because the 2
        // that order returns for NaN must make both <= and >= false.
        case CmpOp::Le: {
            int o = order(a, b, "<=");
            return o == -1 || o == 0;
        }
        case CmpOp::Gt: return order(a, b, ">") == 1;
        case CmpOp::Ge: {
            int o = order(a, b, ">=");
            return o == 1 || o == 0;
        }
        // The operands change places: in "a in b" the container is on the right.
        case CmpOp::In: return contains(b, a);
        case CmpOp::NotIn: return !contains(b, a);
    }
    return false;
}

bool contains(const Value& container, const Value& item) {
    switch (container.kind()) {
        case K::Str:
        case K::Enum:
            if (!item.is_text())
                throw TypeError("'in <string>' requires string as left operand, not " + item.type_name());
            // An empty text is found in every text, as find returns 0 for it.
            return container.as_str().find(item.as_str()) != std::string::npos;
        case K::List:
        case K::Tuple:
            for (const Value& v : container.items())
                if (v == item) return true;
            return false;
        // Looks among the keys, not the values.
        case K::Dict: return container.as_dict().contains(item);
        case K::Object: {
            // An object is listed in full before the search, so the cost grows with its length
            // even when the first item matches.
            ValueList items;
            if (!container.as_object()->iterate(items))
                throw TypeError("argument of type '" + container.type_name() + "' is not iterable");
            for (const Value& v : items)
                if (v == item) return true;
            return false;
        }
        default: throw TypeError("argument of type '" + container.type_name() + "' is not iterable");
    }
}

// ---------------------------------------------------------------- access

void refuse_unsafe_member(const Object& obj, std::string_view name) {
    throw SecurityError("access to attribute " + py_repr_string(name) + " of " + py_repr_string(obj.type_name()) +
                        " object is unsafe.");
}

bool is_dict_attribute_name(std::string_view name) { return dict_attribute_names().count(name) > 0; }

Value get_attribute(const Value& obj, const std::string& name) {
    switch (obj.kind()) {
        case K::Object: {
            if (is_undefined(obj)) fail_undefined(obj);
            // Comes before both lookups, so a refused name throws before the object is asked for
            // it.
            check_safe_member(*obj.as_object(), name);
            Value out;
            if (obj.as_object()->get_attr(name, out)) return out;
            // A name that is no attribute is tried as an item key, so obj.x can reach obj["x"].
            if (obj.as_object()->get_item(Value(name), out)) return out;
            return missing_attribute(obj, name);
        }
        case K::Dict: {
            // Method names hide keys of the same name: with a key "items", d.items gives the
            // method and only d["items"] the stored value. The name need not be implemented; that
            // shows only when the method is called.
            if (dict_attribute_names().count(name)) return Value(std::make_shared<BoundMethod>(obj, name));
            const Value* found = obj.as_dict().get(Value(name));
            if (found) return *found;
            return missing_attribute(obj, name);
        }
        case K::Enum:
            // Both words give the name of the enum value; other names are looked up among the text
            // methods.
            if (name == "name" || name == "value") return Value(obj.as_enum().name());
            [[fallthrough]];
        default:
            if (has_builtin_attribute(obj, name)) return Value(std::make_shared<BoundMethod>(obj, name));
            return missing_attribute(obj, name);
    }
}

Value get_subscript(const Value& obj, const Value& key) {
    // A text key that names no item is tried as an attribute, so items["append"] finds the method.
    // If that fails too, the result speaks of a missing element, since the template used brackets.
    auto fallback = [&]() -> Value {
        if (key.is_str()) {
            Value attr = get_attribute(obj, key.as_str());
            if (!is_undefined(attr)) return attr;
        }
        return missing_element(obj, key);
    };
    switch (obj.kind()) {
        case K::List:
        case K::Tuple: {
            if (!is_integral(key)) return fallback();
            int64_t index = key.as_int();
            const ValueList& items = obj.items();
            // An integer cannot name an attribute, so an index out of range skips the fallback and
            // gives an undefined value, not an error.
            if (!normalize_index(index, items.size())) return missing_element(obj, key);
            return items[static_cast<size_t>(index)];
        }
        case K::Str:
        case K::Enum: {
            if (!is_integral(key)) return fallback();
            const std::string& s = obj.as_str();
            int64_t index = key.as_int();
            // Indices count code points, not bytes, so the length is counted before a negative
            // index can be resolved.
            if (!normalize_index(index, count_code_points(s))) return missing_element(obj, key);
            size_t start = code_point_offset(s, static_cast<size_t>(index));
            size_t end = start;
            next_code_point(s, end);
            return Value(s.substr(start, end - start));
        }
        case K::Dict: {
            // A key that cannot be hashed, such as a list, cannot be in the dict, so the lookup is
            // skipped and the result is a missing element.
            if (key.hashable()) {
                const Value* found = obj.as_dict().get(key);
                if (found) return *found;
            }
            return fallback();
        }
        case K::Object: {
            if (is_undefined(obj)) fail_undefined(obj);
            Value out;
            // Items come before attributes here, the reverse of get_attribute, so the two
            // notations may find different things on an object that has both.
            if (obj.as_object()->get_item(key, out)) return out;
            if (key.is_str()) {
                check_safe_member(*obj.as_object(), key.as_str());
                if (obj.as_object()->get_attr(key.as_str(), out)) return out;
            }
            return missing_element(obj, key);
        }
        default: return fallback();
    }
}

Value get_slice(const Value& obj, const Value& start_v, const Value& stop_v, const Value& step_v) {
    if (is_undefined(obj)) fail_undefined(obj);
    // Ranges are the only objects that can be sliced; for others the pointer is null.
    const Range* range = obj.is_object() ? dynamic_cast<const Range*>(obj.as_object().get()) : nullptr;
    if (!(obj.is_sequence() || obj.is_text() || range)) {
        // The refusal depends on the kind: None and numbers throw a TypeError, a dict throws a
        // KeyError as if the slice were a key it lacks, and the rest give an undefined value.
        switch (obj.kind()) {
            case K::None:
            case K::Bool:
            case K::Int:
            case K::Float: throw TypeError("'" + obj.type_name() + "' object is not subscriptable");
            case K::Dict:
                throw KeyError("slice(" + py_repr(start_v) + ", " + py_repr(stop_v) + ", " + py_repr(step_v) + ")");
            default: return make_undefined(py_repr_string(object_description(obj)) + " has no slice");
        }
    }
    auto bound = [](const Value& v) -> std::optional<int64_t> {
        if (v.is_none()) return std::nullopt;
        if (!is_integral(v)) throw TypeError("slice indices must be integers or None");
        return v.as_int();
    };
    // value() cannot fail here, as None, the one case without a number, has been dealt with.
    int64_t step = step_v.is_none() ? 1 : bound(step_v).value();
    if (step == 0) throw ValueError("slice step cannot be zero");
    const std::string_view text = obj.is_text() ? std::string_view(obj.as_str()) : std::string_view();
    // Lets both the size and slice_text work on bytes when the text is pure ASCII. For a value
    // that is not a text the view is empty and the result goes unused.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char ch) { return (ch & 0x80) == 0; });
    const int64_t size = static_cast<int64_t>(obj.is_text() ? (ascii ? text.size() : count_code_points(text))
                                              : range       ? range->length()
                                                            : obj.items().size());
    // An omitted bound means the whole value in the direction of the step. With size 5 and step
    // -1, the start becomes 4 and the stop -1, here the place before the first item and not an
    // index from the end. With step 1, the bounds -9 and 99 become 0 and 5.
    auto clamp = [&](std::optional<int64_t> v, bool is_start) {
        if (!v) return step > 0 ? (is_start ? int64_t{0} : size) : (is_start ? size - 1 : int64_t{-1});
        int64_t i = *v;
        if (i < 0) {
            i += size;
            if (i < 0) i = step > 0 ? 0 : -1;
        } else if (i >= size) {
            i = step > 0 ? size : size - 1;
        }
        return i;
    };
    const int64_t start = clamp(bound(start_v), true), stop = clamp(bound(stop_v), false);
    if (obj.is_text()) return Value(slice_text(text, ascii, start, stop, step));
    // A range works out a new range from the clamped bounds without listing its items.
    if (range) return range->slice(start, stop, step);
    const ValueList& items = obj.items();
    ValueList picked;
    for (int64_t i = start; step > 0 ? i < stop : i > stop; i += step) picked.push_back(items[static_cast<size_t>(i)]);
    return obj.is_tuple() ? Value::tuple(std::move(picked)) : Value::list(std::move(picked));
}

const BuiltinMethod* find_builtin_method(const Value& self, std::string_view name) {
    const BuiltinMethods* methods = builtin_methods_of(self);
    // Null has two meanings: the kind has no table, or its table lacks the name.
    return methods ? methods->find(name) : nullptr;
}

bool builtin_method_fits(const BuiltinMethod& method, const Value& self) {
    // Compares table addresses only, so a method found for one value can be checked against
    // another without a second lookup by name.
    return method.table == builtin_methods_of(self);
}

Value call_method_of(const Value& obj, const std::string& name, const ValueList& args, const Dict& kwargs) {
    switch (obj.kind()) {
        case K::Object:
            if (is_undefined(obj)) fail_undefined(obj);
            check_safe_member(*obj.as_object(), name);
            return obj.as_object()->call_method(name, args, kwargs);
        case K::Dict:
            // A name that is no dict method may be a key holding something callable, so d.f(x)
            // calls the value of d["f"]. If the key is missing too, the undefined value is what
            // gets called, and it throws.
            if (!dict_attribute_names().count(name)) return call_value(get_attribute(obj, name), args, kwargs);
            break;
        default: break;
    }
    if (const BuiltinMethod* method = find_builtin_method(obj, name)) return method->call(obj, args, kwargs);
    // The host type has the method but the table does not, so the error says unsupported. A name
    // unknown to both falls through to the undefined error.
    if (has_builtin_attribute(obj, name))
        throw TemplateRuntimeError("the template engine does not support the method '" + name + "' of " +
                                   obj.type_name());
    fail_undefined(missing_attribute(obj, name));
}

Value call_value(const Value& callee, const ValueList& args, const Dict& kwargs) {
    // An undefined callee is an object as well, so it passes this test and fails with its own
    // message in Undefined::call.
    if (!callee.is_object()) throw TypeError("'" + callee.type_name() + "' object is not callable");
    return callee.as_object()->call(args, kwargs);
}

// Appends to out without clearing it, so callers that want only these items pass an empty list.
void iterate_value(const Value& v, ValueList& out) {
    switch (v.kind()) {
        case K::List:
        case K::Tuple: out.insert(out.end(), v.items().begin(), v.items().end()); return;
        case K::Dict:
            for (const auto& item : v.as_dict().items()) out.push_back(item.first);
            return;
        case K::Str:
        case K::Enum: split_characters(v.as_str(), out); return;
        case K::Object:
            // A false return means the object cannot be iterated and leads to the same TypeError
            // as for a number.
            if (v.as_object()->iterate(out)) return;
            break;
        default: break;
    }
    throw TypeError("'" + v.type_name() + "' object is not iterable");
}

size_t value_length(const Value& v) {
    switch (v.kind()) {
        case K::Str:
        case K::Enum: return count_code_points(v.as_str());
        case K::List:
        case K::Tuple: return v.items().size();
        case K::Dict: return v.as_dict().size();
        case K::Object: {
            // A range knows its length by arithmetic. Other objects have to be listed in full just
            // to be counted.
            if (auto* r = dynamic_cast<const Range*>(v.as_object().get())) return r->length();
            ValueList items;
            if (v.as_object()->iterate(items)) return items.size();
            break;
        }
        default: break;
    }
    throw TypeError("object of type '" + v.type_name() + "' has no len()");
}

void unpack(const Value& v, size_t expected, ValueList& out) {
    // Collected apart from out, so that a failed unpacking leaves out as it was. On success out is
    // replaced, not appended to, and holds exactly the expected number of items.
    ValueList items;
    iterate_value(v, items);
    if (items.size() < expected)
        throw ValueError("not enough values to unpack (expected " + std::to_string(expected) + ", got " +
                         std::to_string(items.size()) + ")");
    if (items.size() > expected)
        throw ValueError("too many values to unpack (expected " + std::to_string(expected) + ")");
    out = std::move(items);
}

// ---------------------------------------------------------------- BoundMethod

std::string BoundMethod::repr() const {
    return "<built-in method " + name_ + " of " + self_.type_name() + " object>";
}

Value BoundMethod::call(const ValueList& args, const Dict& kwargs) const {
    // Holds the receiver and a name, not a function, so the method is looked up at each call and
    // one the engine lacks fails here rather than when the attribute was read.
    return call_method_of(self_, name_, args, kwargs);
}

}  // namespace velmora::tmpl
