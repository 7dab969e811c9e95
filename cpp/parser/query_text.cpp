#include "parser/query_text.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "native_syntax/ast_builder/identifier_text.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/sql_text.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"
#include "shared/trace.hpp"

namespace velmora {

namespace {

constexpr size_t npos = std::string::npos;

using Range = std::pair<size_t, size_t>;  // byte offsets [first, second)

// Where a quoted text opened by the quote at `open` ends (exclusive), as the
// pattern q([^q]*(?:qq[^q]*)*)q finds it: inside, quotes come only doubled.
// A run of quotes of odd length closes the text at its end; when no such run
// follows, the text closes at the last quote but one of the last run of even
// length (the pattern gives back its last doubled pair), and without any run
// there is no quoted text at all (npos).
size_t quoted_text_end(std::string_view s, size_t open, char quote) {
    size_t fallback = npos;
    size_t i = open + 1;
    for (;;) {
        size_t run = s.find(quote, i);
        if (run == npos) return fallback;
        size_t end = run;
        while (end < s.size() && s[end] == quote) ++end;
        if ((end - run) % 2 == 1) return end;
        fallback = end - 1;
        i = end;
    }
}

}  // namespace

std::vector<TextStretch> quoted_and_commented(std::string_view s) {
    std::vector<TextStretch> out;
    // A quote or "/*" that finds no end has none after it either: the kinds
    // already known to be unclosed are not searched for again.
    bool unclosed_quote[3] = {false, false, false};
    bool unclosed_comment = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const int quote = c == '\'' ? 0 : c == '`' ? 1 : c == '"' ? 2 : -1;
        if (quote >= 0) {
            const size_t end = unclosed_quote[quote] ? npos : quoted_text_end(s, i, c);
            if (end == npos) {
                unclosed_quote[quote] = true;
                ++i;
                continue;
            }
            static constexpr TextStretch::Kind kinds[] = {TextStretch::STRING, TextStretch::BACKTICK_TEXT,
                                                          TextStretch::QUOTED_NAME};
            out.push_back({kinds[quote], i, end});
            i = end;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const size_t end = std::min(s.find_first_of("\r\n", i + 2), s.size());
            out.push_back({TextStretch::COMMENT, i, end});
            i = end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*' && !unclosed_comment) {
            const size_t close = s.find("*/", i + 2);
            if (close == npos) {
                unclosed_comment = true;
                ++i;
                continue;
            }
            out.push_back({TextStretch::COMMENT, i, close + 2});
            i = close + 2;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

// The string literals and backquoted texts of `s`: what keeps its case.
std::vector<Range> case_kept_ranges(std::string_view s) {
    std::vector<Range> ranges;
    for (const TextStretch& stretch : quoted_and_commented(s))
        if (stretch.kind == TextStretch::STRING || stretch.kind == TextStretch::BACKTICK_TEXT)
            ranges.emplace_back(stretch.begin, stretch.end);
    return ranges;
}

// The pattern that finds the calls of `func_name`. Compiling it costs far
// more than a search of a whole query, and the names are the few the cleanup
// and its callers set aside: each is compiled once and kept (up to a bound,
// past which a pattern is compiled for its call alone).
std::shared_ptr<const Regex> call_pattern(std::string_view func_name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Regex>> compiled;
    constexpr size_t kMaxKept = 64;
    const std::string key(func_name);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto found = compiled.find(key); found != compiled.end()) return found->second;
    }
    auto pattern = std::make_shared<const Regex>(regex_escape(func_name) + "\\s*\\(", Regex::IGNORECASE);
    std::lock_guard<std::mutex> lock(mutex);
    if (compiled.size() < kMaxKept) compiled.emplace(key, pattern);
    return pattern;
}

// Whether `s` may hold the name written in any case: an ASCII text holds
// it only as ASCII letters; any other text is left to the pattern, whose
// case folding also matches letters beyond ASCII (the long s for "s").
bool may_hold_name(std::string_view s, std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    auto non_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    for (char c : name)
        if (non_ascii(c)) return true;
    if (name.empty()) return true;
    // One pass over the text (a whole query, asked for each name set aside):
    // a byte beyond ASCII and the name both answer yes, so the first of
    // either ends it; only a byte that can start the name is compared on.
    const char first_lower = lower(name[0]), first_upper = upper(name[0]);
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (non_ascii(c)) return true;
        if ((c != first_lower && c != first_upper) || i + name.size() > s.size()) continue;
        size_t k = 1;
        while (k < name.size() && lower(s[i + k]) == lower(name[k])) ++k;
        if (k == name.size()) return true;
    }
    return false;
}

// The calls of `func_name` (the name, case-insensitive, anywhere; white
// space; "("), each up to the ")" that closes it, left to right. A call with
// no closing parenthesis is skipped, and so is a call inside a call already
// taken: that call is set aside whole.
std::vector<Range> call_ranges(std::string_view s, std::string_view func_name) {
    if (!may_hold_name(s, func_name)) return {};
    const std::shared_ptr<const Regex> pattern = call_pattern(func_name);
    const Regex& call = *pattern;
    std::vector<size_t> starts, opens;
    call.for_each_match(s, [&](const Regex::Match& m) {
        starts.push_back(m.start());
        opens.push_back(m.end() - 1);
    });
    std::vector<size_t> closes = closing_positions(s, opens);
    std::vector<Range> ranges;
    size_t covered = 0;
    for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k] < covered || closes[k] == npos) continue;
        ranges.emplace_back(starts[k], closes[k]);
        covered = closes[k];
    }
    return ranges;
}

// The query being cleaned, in which some characters stand for pieces of the
// query set aside. Each such character is an underscore, which is what the
// upper-casing and the feature-name pattern see; which underscores stand for
// pieces is known only from `marks`, so no text the user writes can pass
// for one. Whatever a piece held (quoted texts within a call, a backquoted
// name within a string literal) was set aside with it, so a piece is always
// one stretch of the query as written, and comes back as that.
struct MarkedText {
    struct Mark {
        size_t pos;   // byte offset of the standing-in underscore
        Range piece;  // the stretch of the query it stands for
    };
    std::string text;
    std::vector<Mark> marks;  // ascending positions
};

constexpr char kMarkChar = '_';

// Appends in.text[from, to) and its marks to `out`. Ranges are copied in
// ascending order; `next` is the first mark of `in` not yet passed.
void append_range(MarkedText& out, const MarkedText& in, size_t from, size_t to, size_t& next) {
    size_t base = out.text.size();
    out.text.append(in.text, from, to - from);
    for (; next < in.marks.size() && in.marks[next].pos < to; ++next)
        out.marks.push_back({base + in.marks[next].pos - from, in.marks[next].piece});
}

void append_mark(MarkedText& out, Range piece) {
    out.marks.push_back({out.text.size(), piece});
    out.text += kMarkChar;
}

// Where position `pos` of `in` lies in the query, given the last mark before
// it (`before` marks precede it): text between marks is the query's own.
size_t query_offset(const MarkedText& in, size_t pos, size_t before) {
    if (before == 0) return pos;
    const auto& mark = in.marks[before - 1];
    return mark.piece.second + (pos - mark.pos - 1);
}

// Sets the `ranges` of `in` (ascending, disjoint) aside, each replaced by one
// mark; the marks inside a range go with it.
MarkedText set_aside(const MarkedText& in, const std::vector<Range>& ranges) {
    if (ranges.empty()) return in;
    MarkedText out;
    out.text.reserve(in.text.size());
    out.marks.reserve(in.marks.size() + ranges.size());
    size_t last = 0, next = 0;
    for (const auto& [start, end] : ranges) {
        append_range(out, in, last, start, next);
        size_t from = query_offset(in, start, next);
        while (next < in.marks.size() && in.marks[next].pos < end) ++next;
        append_mark(out, {from, query_offset(in, end, next)});
        last = end;
    }
    append_range(out, in, last, in.text.size(), next);
    return out;
}

MarkedText upper_cased(const MarkedText& in) {
    MarkedText out;
    out.text.reserve(in.text.size());
    out.marks.reserve(in.marks.size());
    size_t last = 0;
    for (const auto& mark : in.marks) {
        out.text += to_upper(std::string_view(in.text).substr(last, mark.pos - last));
        append_mark(out, mark.piece);
        last = mark.pos + 1;
    }
    out.text += to_upper(std::string_view(in.text).substr(last));
    return out;
}

// Every name the pattern below quotes has a digit or capital, "/" and a
// capital in a row: a text without that has none.
bool may_hold_feature_name(std::string_view s) {
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (size_t at = s.find('/'); at != npos; at = s.find('/', at + 1)) {
        if (at == 0 || at + 1 >= s.size()) continue;
        const char before = s[at - 1];
        if ((capital(before) || (before >= '0' && before <= '9')) && capital(s[at + 1])) return true;
    }
    return false;
}

MarkedText feature_names_quoted(const MarkedText& in) {
    if (!may_hold_feature_name(in.text)) return in;
    static const Regex feature_name("(?<!\")\\b([0-9A-Z]+/[A-Z]+[0-9A-Z_]*)\\b(?!\")");
    MarkedText out;
    out.text.reserve(in.text.size());
    out.marks.reserve(in.marks.size());
    size_t last = 0, next = 0;
    feature_name.for_each_match(in.text, [&](const Regex::Match& m) {
        append_range(out, in, last, m.start(1), next);
        out.text += '"';
        append_range(out, in, m.start(1), m.end(1), next);
        out.text += '"';
        last = m.end(1);
    });
    append_range(out, in, last, in.text.size(), next);
    return out;
}

// The cleanup takes a parenthesis away only from an empty pair "()", or
// from a pair just inside another ("((" ... "))") once the empty pairs are
// gone, which without an empty pair needs a "((" in the text as written: a
// text with neither keeps all its parentheses.
bool may_reduce_parentheses(std::string_view s) {
    for (size_t at = s.find('('); at != npos && at + 1 < s.size(); at = s.find('(', at + 1))
        if (s[at + 1] == '(' || s[at + 1] == ')') return true;
    return false;
}

// The text without its unnecessary parentheses. Marks are underscores, never
// removed: they move with the text.
MarkedText parentheses_reduced(const MarkedText& in) {
    if (!may_reduce_parentheses(in.text)) return in;
    std::vector<size_t> kept = kept_after_parenthesis_cleanup(in.text);
    if (kept.size() == in.text.size()) return in;
    MarkedText out;
    out.text.reserve(kept.size());
    out.marks.reserve(in.marks.size());
    size_t next = 0;
    for (size_t i : kept) {
        if (next < in.marks.size() && in.marks[next].pos == i) out.marks.push_back({out.text.size(), in.marks[next++].piece});
        out.text += in.text[i];
    }
    return out;
}

// The text with every mark replaced by the stretch of `query` it stands for.
std::string restored(const MarkedText& t, std::string_view query) {
    std::string out;
    out.reserve(t.text.size() + query.size());
    size_t last = 0;
    for (const auto& mark : t.marks) {
        out.append(t.text, last, mark.pos - last);
        out.append(query.substr(mark.piece.first, mark.piece.second - mark.piece.first));
        last = mark.pos + 1;
    }
    out.append(t.text, last, npos);
    return out;
}

}  // namespace

std::string preserved_placeholder(size_t index) { return "__PRESERVED__" + std::to_string(index) + "__"; }

std::string preserve_function_content(std::string_view query, std::string_view func_name,
                                      std::vector<std::string>& preserved) {
    std::string out;
    size_t last = 0;
    for (const auto& [start, end] : call_ranges(query, func_name)) {
        out.append(query.substr(last, start - last));
        out += preserve_content(query.substr(start, end - start), preserved);
        last = end;
    }
    out.append(query.substr(last));
    return out;
}

std::string preserve_content(std::string_view matched, std::vector<std::string>& preserved) {
    preserved.emplace_back(matched);
    return preserved_placeholder(preserved.size() - 1);
}

std::string clean_query(std::string_view query) {
    Span span("velmora._engine.components.parser.utils", "clean_query");
    MarkedText text{std::string(query), {}};
    text = set_aside(text, case_kept_ranges(text.text));
    text = set_aside(text, call_ranges(text.text, "CSV"));
    text = set_aside(text, call_ranges(text.text, "JSON"));
    text = feature_names_quoted(upper_cased(text));
    // Doubled parentheses are reduced before the pieces come back, so string
    // literals, backquoted names and raw-data calls keep every parenthesis
    // the user wrote.
    return std::string(strip_unicode_space(restored(parentheses_reduced(text), query)));
}

std::string written_name(std::string_view name) {
    if (name.find_first_of(".:") != std::string_view::npos) {
        // A qualified name is read part by part with any quotes kept in the
        // name's text, so no quoting gives such a name back: it is written
        // as it stands.
        if (name.find('"') != std::string_view::npos) return std::string(name);
        // A part that is a reserved word (VL.S.SELECT) or no identifier at
        // all (the empty part of A::B, which reads as a cast) does not read
        // bare; the whole name in quotes reads as the same qualified name.
        for (size_t start = 0;;) {
            const size_t dot = std::min(name.find_first_of(".:", start), name.size());
            if (!native_syntax::reads_as_identifier(to_upper(name.substr(start, dot - start))))
                return "\"" + std::string(name) + "\"";
            if (dot == name.size()) return std::string(name);
            start = dot + 1;
        }
    }
    if (native_syntax::reads_as_identifier(to_upper(name))) return std::string(name);
    return "\"" + replace_all(name, "\"", "\"\"") + "\"";
}

}  // namespace velmora
