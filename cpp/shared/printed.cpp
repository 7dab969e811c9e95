/*
 * Builds the host language's repr and str texts for engine values. A value is walked recursively
 * and appended to one output string, with strings, floats and enumeration members handed to
 * formatters of their own. The string formatter reads and writes UTF-8 through the code point
 * helpers defined first. While containers are being printed, a per-thread set records their
 * identities so that cycles end in a short marker, and a nesting guard bounds the depth.
 */
#include "shared/printed.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "shared/nesting.hpp"

namespace velmora {

// The caller must keep `i` below s.size(). The lead byte gives the length and its low bits; each
// following byte adds six more. For E2 82 AC, 0x2 becomes 0x82 and then 0x20AC. A bad lead byte, a
// cut-off sequence or a wrong following byte consumes just one byte, so a loop over the text moves
// forward and picks up again at the very next byte.
char32_t next_code_point(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(len);
    return cp;
}

// The reverse of next_code_point: the value is cut into groups of six bits, highest first. U+00E9
// takes two bytes: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t count_code_points(std::string_view s) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so C3 A9 adds one to
    // the count and not two.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

namespace {

// The host treats as printable every character outside the categories
// Other (Cc, Cf, Cs, Co, Cn) and Separator (Zl, Zp, Zs), the space excepted.
bool is_printable(char32_t cp) {
    if (cp == ' ') return true;
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR: return false;
        default: return true;
    }
}

// Pads with zeros to `digits`: code point 7 with two digits gives \x07. The longest use, two
// prefix characters and eight digits, fits the buffer.
void append_hex(std::string& out, const char* prefix, char32_t cp, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, static_cast<unsigned>(cp));
    out += buf;
}

}  // namespace

std::string py_repr_string(std::string_view s) {
    bool has_single = s.find('\'') != std::string_view::npos;
    bool has_double = s.find('"') != std::string_view::npos;
    // Single quotes are the default; double quotes are chosen only when that avoids escaping. The
    // text it's prints as "it's", but a text holding both marks is put in single quotes with its
    // inner single quotes escaped.
    char quote = (has_single && !has_double) ? '"' : '\'';
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = next_code_point(s, i);
        if (cp == static_cast<char32_t>(quote) || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp < ' ' || cp == 0x7F) {
            append_hex(out, "\\x", cp, 2);
        } else if (cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (is_printable(cp)) {
            // Invalid input bytes arrive here as U+FFFD, which is printable, so they show as the
            // replacement character and not as an escape.
            append_utf8(out, cp);
        } else if (cp <= 0xFF) {
            append_hex(out, "\\x", cp, 2);
        } else if (cp <= 0xFFFF) {
            append_hex(out, "\\u", cp, 4);
        } else {
            append_hex(out, "\\U", cp, 8);
        }
    }
    out += quote;
    return out;
}

std::string py_repr_float(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Shortest round-trip digits, then laid out as the host does: plain
    // notation while the decimal point falls within (-4, 16], else exponent.
    char buf[64];
    // Without a precision argument to_chars gives the fewest digits that read back to the same
    // double. It writes no terminating zero, so the text ends at res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    size_t e = sci.find('e');
    std::string mant = sci.substr(0, e);
    int exp10 = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    // For 1234.5 the text is 1.2345e+03, so the digits are 12345 and decpt is 4, which puts the
    // point after the fourth digit. 0.0001 has decpt -3 and stays plain; 0.00001 has decpt -4 and
    // prints as 1e-05.
    int decpt = exp10 + 1;  // value = 0.digits * 10^decpt
    std::string out = negative ? "-" : "";
    if (decpt > -4 && decpt <= 16) {
        if (decpt <= 0) {
            out += "0." + std::string(static_cast<size_t>(-decpt), '0') + digits;
        } else if (static_cast<size_t>(decpt) >= digits.size()) {
            // The digits are filled up with zeros to the point, and the ".0" keeps a whole float
            // distinct from an integer: 100.0 has digits 1 and decpt 3. Zero arrives as digit 0
            // with decpt 1 and prints 0.0.
            out += digits + std::string(static_cast<size_t>(decpt) - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, static_cast<size_t>(decpt)) + "." + digits.substr(static_cast<size_t>(decpt));
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        int x = decpt - 1;
        char ebuf[16];
        // The exponent has a sign and at least two digits, so ten to the sixteenth, with decpt 17,
        // prints as 1e+16.
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
        out += ebuf;
    }
    return out;
}

std::string enum_debug_form(const EnumMember& m) {
    return "<" + m.qualified() + ": " + py_repr_string(m.value()) + ">";
}

namespace {

// The containers whose printing is under way on this thread. Printing an
// object may print values of its own (a namespace its attributes), so the set
// spans nested calls: a container met again while it is being printed shows
// as [...], (...) or {...}, as the host prints it.
thread_local std::unordered_set<const void*>* printing = nullptr;

// The outermost scope on a thread publishes its own set and the scopes nested in it borrow that
// set. The destructor clears the pointer even when printing throws, so no later call meets a dead
// set, and identities left behind by the exception vanish with the outermost scope.
class PrintingScope {
public:
    PrintingScope() : outermost_(!printing) {
        if (outermost_) printing = &own_;
    }
    ~PrintingScope() {
        if (outermost_) printing = nullptr;
    }
    std::unordered_set<const void*>& active() { return *printing; }

private:
    bool outermost_;
    std::unordered_set<const void*> own_;
};

void repr_into(const Value& v, std::string& out, std::unordered_set<const void*>& active);

// `id` is passed separately because a dict inside a Value is known by the value's identity, while
// one held in place is known by its address.
void dict_repr_into(const Dict& dict, const void* id, std::string& out, std::unordered_set<const void*>& active) {
    if (active.count(id)) {
        out += "{...}";
        return;
    }
    NestingGuard guard("while getting the repr of an object");
    active.insert(id);
    out += '{';
    bool first = true;
    for (const auto& [k, val] : dict.items()) {
        if (!first) out += ", ";
        first = false;
        repr_into(k, out, active);
        out += ": ";
        repr_into(val, out, active);
    }
    out += '}';
    // Only containers still being printed may stay in the set. Without this removal, a dict that
    // appears twice side by side would show as {...} the second time.
    active.erase(id);
}

void repr_into(const Value& v, std::string& out, std::unordered_set<const void*>& active) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::None: out += "None"; return;
        case K::Bool: out += v.as_bool() ? "True" : "False"; return;
        case K::Int: out += std::to_string(v.as_int()); return;
        case K::Float: out += py_repr_float(v.as_double()); return;
        case K::Str: out += py_repr_string(v.as_str()); return;
        case K::Enum: out += enum_debug_form(v.as_enum()); return;
        // An object prints itself and is not entered in the set. If its repr() calls py_repr, that
        // call shares the set of the outer one, and the guard bounds objects that lead back to
        // themselves.
        case K::Object: {
            NestingGuard guard("while getting the repr of an object");
            out += v.as_object()->repr();
            return;
        }
        case K::Dict: dict_repr_into(v.as_dict(), v.identity(), out, active); return;
        case K::List:
        case K::Tuple: break;
    }
    const void* id = v.identity();
    if (active.count(id)) {
        out += v.is_list() ? "[...]" : "(...)";
        return;
    }
    NestingGuard guard("while getting the repr of an object");
    active.insert(id);
    const auto& items = v.items();
    out += v.is_tuple() ? '(' : '[';
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        repr_into(items[i], out, active);
    }
    // The comma tells a one-item tuple from a bracketed value; an empty tuple prints as ().
    if (v.is_tuple() && items.size() == 1) out += ',';
    out += v.is_tuple() ? ')' : ']';
    active.erase(id);
}

}  // namespace

std::string py_repr(const Value& v) {
    std::string out;
    PrintingScope scope;
    repr_into(v, out, scope.active());
    return out;
}

std::string py_repr(const Dict& dict) {
    std::string out;
    PrintingScope scope;
    dict_repr_into(dict, &dict, out, scope.active());
    return out;
}

// Only a text at the top level loses its quotes. Inside a container it goes through repr, so a
// list holding the text a still prints as ['a'].
std::string py_str(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Str: return v.as_str();
        case Value::Kind::Enum: return v.as_enum().qualified();
        case Value::Kind::Object: return v.as_object()->str();
        default: return py_repr(v);
    }
}

}  // namespace velmora
