#include "parser/query_text.hpp"

#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/sql_text.hpp"
#include "shared/text.hpp"
#include "shared/trace.hpp"

namespace velmora {

namespace {

constexpr size_t npos = std::string::npos;

std::u32string to_u32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out += next_code_point(s, i);
    return out;
}

std::string to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) append_utf8(out, cp);
    return out;
}

}  // namespace

std::string preserved_placeholder(size_t index) { return "__PRESERVED__" + std::to_string(index) + "__"; }

std::string preserve_function_content(std::string_view query, std::string_view func_name,
                                      std::vector<std::string>& preserved) {
    Regex call(regex_escape(func_name) + "\\s*\\(", Regex::IGNORECASE);
    std::vector<Regex::Match> matches = call.find_all(query);
    if (matches.empty()) return std::string(query);
    // Offsets are kept in code points so that a match swallowed by an
    // earlier replacement lands exactly where the host's would.
    std::u32string text = to_u32(query);
    int64_t offset = 0;
    size_t scanned_bytes = 0;
    int64_t scanned_points = 0;
    auto points_at = [&](size_t byte) {
        scanned_points += static_cast<int64_t>(count_code_points(query.substr(scanned_bytes, byte - scanned_bytes)));
        scanned_bytes = byte;
        return scanned_points;
    };
    for (const Regex::Match& m : matches) {
        int64_t start = points_at(m.start()) + offset;
        int64_t open = points_at(m.end()) + offset - 1;
        if (open < 0 || static_cast<size_t>(open) >= text.size()) continue;
        size_t end = closing_paren_end(text, static_cast<size_t>(open) + 1);
        if (end == npos) continue;
        std::u32string piece = text.substr(static_cast<size_t>(start), end - static_cast<size_t>(start));
        std::u32string placeholder = to_u32(preserved_placeholder(preserved.size()));
        preserved.push_back(to_utf8(piece));
        text.replace(static_cast<size_t>(start), piece.size(), placeholder);
        offset += static_cast<int64_t>(placeholder.size()) - static_cast<int64_t>(piece.size());
    }
    return to_utf8(text);
}

std::string preserve_content(std::string_view matched, std::vector<std::string>& preserved) {
    preserved.emplace_back(matched);
    return preserved_placeholder(preserved.size() - 1);
}

std::string clean_query(std::string_view query) {
    Span span("velmora._engine.components.parser.utils", "clean_query");
    static const Regex backquoted("`([^`]*(?:``[^`]*)*)`");
    static const Regex single_quoted("'([^']*(?:''[^']*)*)'");
    static const Regex feature_name("(?<!\")\\b([0-9A-Z]+/[A-Z]+[0-9A-Z_]*)\\b(?!\")");
    std::vector<std::string> preserved;
    auto keep = [&](const Regex::Match& m) { return preserve_content(m.group(0), preserved); };
    std::string text = backquoted.replace_each(query, keep);
    text = single_quoted.replace_each(text, keep);
    text = preserve_function_content(text, "CSV", preserved);
    text = preserve_function_content(text, "JSON", preserved);
    text = to_upper(text);
    text = feature_name.replace_each(text, [](const Regex::Match& m) { return feature_name_enclose(m.group(1)); });
    // Doubled parentheses are reduced before the pieces come back, so string
    // literals, backquoted names and raw-data calls keep every parenthesis
    // the user wrote.
    text = remove_unnecessary_parentheses(text);
    for (size_t i = preserved.size(); i-- > 0;) {
        const std::string placeholder = preserved_placeholder(i);
        std::string restored;
        restored.reserve(text.size() + preserved[i].size());
        size_t last = 0;
        for (size_t at = text.find(placeholder); at != npos; at = text.find(placeholder, last)) {
            restored.append(text, last, at - last);
            restored += preserved[i];
            last = at + placeholder.size();
        }
        restored.append(text, last, npos);
        text = std::move(restored);
    }
    return std::string(strip_unicode_space(text));
}

}  // namespace velmora
