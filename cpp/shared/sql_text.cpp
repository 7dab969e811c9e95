#include "shared/sql_text.hpp"

#include <unicode/uchar.h>

#include <cctype>

#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

constexpr size_t npos = std::string::npos;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The host's str.isalnum() for one character.
bool is_alnum(char32_t cp) {
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER: return true;
        default: break;
    }
    return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Start of the code point that ends just before byte `end` (end > 0).
size_t previous_start(std::string_view s, size_t end) {
    size_t i = end - 1;
    while (i > 0 && is_continuation(s[i])) --i;
    return i;
}

char32_t code_point_at(std::string_view s, size_t start) { return next_code_point(s, start); }

// Byte offset of code point `index`, or npos when the text has fewer.
size_t byte_offset(std::string_view s, int64_t index) {
    size_t pos = 0;
    for (int64_t k = 0; k < index; ++k) {
        if (pos >= s.size()) return npos;
        next_code_point(s, pos);
    }
    return pos;
}

bool preceded_by_keyword_at(std::string_view s, size_t paren, const std::vector<std::string>& keywords) {
    size_t end = paren;
    while (end > 0 && s[end - 1] == ' ') --end;
    if (end == 0) return false;
    for (const std::string& keyword : keywords) {
        int64_t n = static_cast<int64_t>(count_code_points(keyword));
        size_t start = end;
        bool enough = true;
        for (int64_t k = 0; k < n; ++k) {
            if (start == 0) {
                enough = false;
                break;
            }
            start = previous_start(s, start);
        }
        if (!enough || to_upper(s.substr(start, end - start)) != keyword) continue;
        if (start == 0 || !is_alnum(code_point_at(s, previous_start(s, start)))) return true;
    }
    return false;
}

}  // namespace

std::string regex_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != '_') out += '\\';
        out += c;
    }
    return out;
}

std::string remove_quotes(std::string_view s) {
    if (s.empty()) return std::string(s);
    char first = s.front();
    if ((first != '\'' && first != '`' && first != '"') || s.back() != first) return std::string(s);
    std::string_view inner = s.size() == 1 ? std::string_view() : s.substr(1, s.size() - 2);
    if (first == '\'') return std::string(inner);
    std::string out;
    out.reserve(inner.size() + 4);
    for (char c : inner) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string strip_sql_comments(std::string_view sql_query) {
    static const Regex line_comment("--.*?(\\n|$)");
    static const Regex block_comment("/\\*[\\s\\S]*?\\*/");
    static const Regex blank_lines("\\n\\s*\\n");
    std::string text = line_comment.replace_all(sql_query, "\n");
    text = block_comment.replace_all(text, "");
    text = blank_lines.replace_all(text, "\n");
    return std::string(strip_unicode_space(text));
}

int64_t find_matching_paren(std::string_view s, int64_t open_pos) {
    int64_t start = open_pos + 1;
    if (start < 0) return -1;
    size_t from = byte_offset(s, start);
    if (from == npos || from >= s.size()) return -1;
    size_t end = closing_paren_end(s, from);
    if (end == npos) return -1;
    return start + static_cast<int64_t>(count_code_points(s.substr(from, end - from)));
}

std::string xml_encode(std::string_view input) {
    std::string out;
    out.reserve(input.size() + 8);
    for (char c : input) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

Value xml_encode(const Value& input) {
    if (input.is_none()) return Value();
    if (input.is_list()) {
        ValueList encoded;
        encoded.reserve(input.items().size());
        for (const Value& item : input.items()) encoded.emplace_back(xml_encode(std::string_view(item.as_str())));
        return Value::list(std::move(encoded));
    }
    return Value(xml_encode(std::string_view(input.as_str())));
}

std::string remove_enclosing_parentheses(std::string_view s) {
    while (s.size() >= 2 && s.front() == '(' && s.back() == ')' && closing_paren_end(s, 1) == s.size())
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

std::string remove_unnecessary_parentheses(std::string_view s) {
    static const Regex empty_pair("(?<![\\w\")\\]])\\(\\)");
    static const std::vector<std::string> over_keyword{"OVER"};
    std::string text(s);
    for (;;) {
        while (text.find("()") != npos) {
            std::string next = empty_pair.replace_all(text, "");
            if (next == text) break;
            text = std::move(next);
        }
        std::vector<size_t> open_positions;
        bool changed = false;
        for (size_t i = 0; i < text.size() && !changed; ++i) {
            if (text[i] == '(') {
                open_positions.push_back(i);
                continue;
            }
            if (text[i] != ')' || open_positions.empty()) continue;
            size_t open = open_positions.back();
            open_positions.pop_back();
            if (open == 0 || text[open - 1] != '(') continue;
            if (i + 1 >= text.size() || text[i + 1] != ')') continue;
            size_t outer = open - 1;
            if (outer > 0) {
                char32_t before = code_point_at(text, previous_start(text, outer));
                if (is_alnum(before) || before == '"') continue;
            }
            if (preceded_by_keyword_at(text, outer, over_keyword)) continue;
            text.erase(i, 1);
            text.erase(open, 1);
            changed = true;
        }
        if (!changed) return text;
    }
}

bool preceded_by_keyword(std::string_view s, int64_t paren_index, const std::vector<std::string>& keywords) {
    if (paren_index <= 0) return false;
    size_t pos = byte_offset(s, paren_index);
    if (pos == npos) pos = s.size();
    return preceded_by_keyword_at(s, pos, keywords);
}

std::string feature_name_enclose(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out += name;
    out += '"';
    return out;
}

}  // namespace velmora
