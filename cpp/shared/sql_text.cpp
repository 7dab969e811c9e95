#include "shared/sql_text.hpp"

#include <unicode/uchar.h>

#include <cctype>

#include "shared/printed.hpp"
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

// Every "--" up to and including the end of its line (or of the text)
// becomes one line break. Only the line feed ends a line.
std::string drop_line_comments(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t at = s.find("--", i);
        if (at == npos) at = s.size();
        out.append(s, i, at - i);
        if (at == s.size()) break;
        out += '\n';
        size_t line_end = s.find('\n', at + 2);
        i = line_end == npos ? s.size() : line_end + 1;
    }
    return out;
}

// Every "/*" up to the nearest "*/" after it is removed; an opener without
// an end stays, and so does everything after it.
std::string drop_block_comments(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t at = s.find("/*", i);
        size_t end = at == npos ? npos : s.find("*/", at + 2);
        if (end == npos) {
            out.append(s, i, npos);
            break;
        }
        out.append(s, i, at - i);
        i = end + 2;
    }
    return out;
}

// From a line feed to the last line feed of the white space that follows it
// becomes one line feed: runs of empty or blank lines collapse.
std::string collapse_blank_lines(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t nl = s.find('\n', i);
        if (nl == npos) {
            out.append(s, i, npos);
            break;
        }
        out.append(s, i, nl + 1 - i);
        size_t last_nl = npos;
        for (size_t j = nl + 1; j < s.size();) {
            size_t next = j;
            char32_t cp = next_code_point(s, next);
            if (!is_unicode_space(cp)) break;
            if (cp == '\n') last_nl = j;
            j = next;
        }
        i = last_nl == npos ? nl + 1 : last_nl + 1;
    }
    return out;
}

// The host's \w for one character: a letter, a digit or the underscore.
bool is_word_char(char32_t cp) { return cp == '_' || is_alnum(cp); }

// Removes empty pairs "()" that do not directly follow a word character, a
// double quote, ")" or "]", until none is left. Removing one pair never
// stops another from being removed, so every order of removal ends in the
// same text; this one keeps the kept part on a stack and looks only at its
// top, which the removal of nested pairs such as "((()))" needs.
// The positions of `s` left once every empty pair that is no call suffix
// is gone; dropping one can empty the pair around it, which goes too.
// An empty pair after a word, a quote, ")" or "]" is a call's; one after
// OVER is a window's whole clause, OVER () (written OVER() it follows a
// word already).
std::vector<size_t> without_empty_pairs(std::string_view s) {
    static const std::vector<std::string> over_keyword{"OVER"};
    std::string out;
    std::vector<size_t> kept;
    out.reserve(s.size());
    kept.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        out += c;
        kept.push_back(i);
        size_t n = out.size();
        if (c != ')' || n < 2 || out[n - 2] != '(') continue;
        size_t open = n - 2;
        if (open > 0) {
            char32_t before = code_point_at(out, previous_start(out, open));
            if (is_word_char(before) || before == '"' || before == ')' || before == ']') continue;
            if (preceded_by_keyword_at(out, open, over_keyword)) continue;
        }
        out.resize(open);
        kept.resize(open);
    }
    return kept;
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

// Only the depth and the asked-for parentheses are kept, so a text made of
// parentheses costs no more memory than the answer.
std::vector<size_t> closing_positions(std::string_view s, const std::vector<size_t>& opens) {
    std::vector<size_t> closes(opens.size(), npos);
    std::vector<std::pair<size_t, size_t>> waiting;  // (depth once opened, index in opens)
    size_t depth = 0;
    size_t next = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') {
            ++depth;
            while (next < opens.size() && opens[next] < i) ++next;
            if (next < opens.size() && opens[next] == i) waiting.emplace_back(depth, next++);
        } else if (s[i] == ')' && depth > 0) {
            if (!waiting.empty() && waiting.back().first == depth) {
                closes[waiting.back().second] = i + 1;
                waiting.pop_back();
            }
            --depth;
        }
    }
    return closes;
}

std::string double_single_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

bool has_enclosing_quotes(std::string_view s) {
    if (s.empty()) return false;
    const char first = s.front();
    return (first == '\'' || first == '`' || first == '"') && s.back() == first;
}

std::string remove_quotes(std::string_view s) {
    if (!has_enclosing_quotes(s)) return std::string(s);
    const char first = s.front();
    std::string_view inner = s.size() == 1 ? std::string_view() : s.substr(1, s.size() - 2);
    if (first == '\'') return std::string(inner);
    return double_single_quotes(inner);
}

// The three steps below are written as single scans: the lazy patterns
// "--.*?(\n|$)" and "/\*[\s\S]*?\*/" rescan the rest of the text from every
// comment opener that has no end, which is quadratic in the number of openers.
std::string strip_sql_comments(std::string_view sql_query) {
    return std::string(strip_unicode_space(collapse_blank_lines(drop_block_comments(drop_line_comments(sql_query)))));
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
    // Only the leading run of "(" can enclose the text; each is checked
    // against where it closes in the whole text, which is where it closes in
    // what is left once the pairs around it are gone.
    std::vector<size_t> leading;
    while (leading.size() < s.size() && s[leading.size()] == '(') leading.push_back(leading.size());
    std::vector<size_t> closes = closing_positions(s, leading);
    size_t k = 0;
    while (k < leading.size() && s.size() - 2 * k >= 2 && s[s.size() - 1 - k] == ')' && closes[k] == s.size() - k)
        ++k;
    return std::string(s.substr(k, s.size() - 2 * k));
}

std::vector<size_t> kept_after_parenthesis_cleanup(std::string_view s) {
    // A pair is removable when it is the whole content of an outer pair that
    // belongs neither to a call (alphanumeric or double quote before it) nor
    // to OVER. Removing one such pair makes no other pair removable or not
    // (what it held keeps the same kind of neighbours: an opening and a
    // closing parenthesis) and leaves no new empty pair, so removing the
    // first one and rescanning, again and again, removes exactly the pairs
    // that one scan of the text without empty pairs finds.
    static const std::vector<std::string> over_keyword{"OVER"};
    std::vector<size_t> kept = without_empty_pairs(s);
    std::string text;
    text.reserve(kept.size());
    for (size_t i : kept) text += s[i];
    std::vector<size_t> open_positions;
    std::vector<bool> removed(text.size(), false);
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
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
        removed[open] = removed[i] = true;
        any = true;
    }
    if (!any) return kept;
    std::vector<size_t> out;
    out.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        if (!removed[i]) out.push_back(kept[i]);
    return out;
}

std::string remove_unnecessary_parentheses(std::string_view s) {
    std::string out;
    std::vector<size_t> kept = kept_after_parenthesis_cleanup(s);
    out.reserve(kept.size());
    for (size_t i : kept) out += s[i];
    return out;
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
