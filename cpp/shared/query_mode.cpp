/*
 * Chooses the query mode by running a fixed sequence of text tests in which the first hit decides.
 * Directives are looked for while the comments are still there; the later tests work on the text
 * with comments stripped, some of them also without white space and quote marks. SHOW commands are
 * recognised through the metadata parser, which also picks out their table, catalog, schema and
 * LIKE parts. The only state that changes between calls is a per-thread cache of compiled keyword
 * patterns.
 */
#include "shared/query_mode.hpp"

#include <unordered_map>

#include "shared/sql_text.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string strip(std::string_view s) { return std::string(strip_unicode_space(s)); }

// Takes any mix of the three marks off both ends and leaves inner ones alone: "a"."b" becomes
// a"."b. A text made only of marks becomes empty.
std::string strip_quote_marks(std::string_view s) {
    size_t begin = 0, end = s.size();
    auto quote = [](char c) { return c == '"' || c == '\'' || c == '`'; };
    while (begin < end && quote(s[begin])) ++begin;
    while (end > begin && quote(s[end - 1])) --end;
    return std::string(s.substr(begin, end - begin));
}

}  // namespace

bool check_keyword_in_comments(std::string_view query, std::string_view keyword) {
    // Callers ask for a handful of fixed keywords; each thread compiles a
    // keyword's two patterns once.
    struct Forms {
        Regex line_form, block_form;
    };
    thread_local std::unordered_map<std::string, Forms> compiled;
    auto it = compiled.find(std::string(keyword));
    if (it == compiled.end()) {
        // Keeps the cache bounded if callers pass many different keywords; the patterns dropped
        // are simply compiled again on demand.
        if (compiled.size() >= 64) compiled.clear();
        const std::string kw = regex_escape(keyword);
        it = compiled
                 .emplace(std::string(keyword),
                          Forms{Regex("^\\s*--\\s*" + kw, Regex::IGNORECASE),
                                Regex("/\\*\\s*" + kw + "\\s*\\*/", Regex::IGNORECASE)})
                 .first;
    }
    const bool in_line = it->second.line_form.match(query).has_value();
    const bool in_block = it->second.block_form.search(query).has_value();
    return in_line || in_block;
}

Value parse_metadata_command(std::string_view query) {
    static const Regex show("SHOW\\s+(\\w+)", Regex::IGNORECASE);
    static const Regex clause("(?:(FROM|IN)\\s+([^\\s,]+))", Regex::IGNORECASE);
    static const Regex like("LIKE\\s+'([^']*)'", Regex::IGNORECASE);
    const std::string text = strip(query);
    auto head = show.match(text);
    if (!head) return make_dict({{"command", Value("UNKNOWN")}, {"raw_query", Value(text)}});

    const std::string word = to_upper(head->group(1));
    Value result = make_dict({{"command", Value("SHOW " + word)}});
    // show tables from "main" like 'a%' gives the command SHOW TABLES, schema main and
    // like_pattern a%. For other words, such as CATALOGS, the key is null and FROM or IN clauses
    // are ignored.
    const char* key = word == "COLUMNS" ? "table" : word == "SCHEMAS" ? "catalog" : word == "TABLES" ? "schema" : nullptr;
    for (const Regex::Match& m : clause.find_all(text))
        if (key) result.as_dict().set(Value(key), Value(strip_quote_marks(m.group(2))));
    if (auto pattern = like.search(text)) result.as_dict().set(Value("like_pattern"), Value(pattern->group(1)));
    return result;
}

std::string remove_all_whitespace(std::string_view input_string) {
    std::string out;
    for (size_t i = 0; i < input_string.size();) {
        const size_t start = i;
        const char32_t cp = next_code_point(input_string, i);
        if (cp == '`' || is_unicode_space(cp)) continue;
        // Copies the original bytes, not the decoded character, so malformed UTF-8 passes through
        // unchanged.
        out.append(input_string.substr(start, i - start));
    }
    return out;
}

bool includes_jdbc_references(std::string_view query) {
    // The prefix is 18 characters long and compared as written, so it needs upper-case input,
    // which infer_query_mode supplies. A shorter query is simply compared whole.
    return query.substr(0, 18) == "SELECT * FROM \"VL." || contains(to_upper(query), "SYSTEM.JDBC");
}

bool includes_information_schema_references(std::string_view query) {
    return contains(to_upper(query), ".INFORMATION_SCHEMA.");
}

bool uses_vl_catalog(std::string_view query) {
    static const Regex read_from_vl("\\b(?:from|join)\\s+vl\\.");
    // Runs of white space become one blank, as a split and join would make them.
    const std::string lower = to_lower(query);
    std::string normalised;
    bool pending_blank = false;
    for (size_t i = 0; i < lower.size();) {
        const size_t start = i;
        if (is_unicode_space(next_code_point(lower, i))) {
            // A blank is only noted here and written before the next visible character, so leading
            // and trailing white space disappear: "FROM", a line break and "VL.t" become "from
            // vl.t".
            pending_blank = !normalised.empty();
            continue;
        }
        if (pending_blank) normalised += ' ';
        pending_blank = false;
        normalised.append(lower, start, i - start);
    }
    return read_from_vl.search(normalised).has_value();
}

QueryModeEnum infer_query_mode(std::string_view query) {
    const std::string upper = to_upper(strip(query));
    // Directives live in comments, so they must be tested before strip_sql_comments runs. SQL wins
    // when both are present.
    if (check_keyword_in_comments(upper, "SQL")) return QueryModeEnum::SQL;
    if (check_keyword_in_comments(upper, "OLVEX")) return QueryModeEnum::OLVEX;
    if (contains(upper, "SHOW JDBC COLUMNS") && !contains(upper, "VL")) return QueryModeEnum::SQL;

    const std::string stripped = strip_sql_comments(upper);
    std::string compact;
    for (char c : remove_all_whitespace(stripped))
        if (c != '"') compact += c;

    const std::string command = parse_metadata_command(stripped).as_dict().get_or(Value("command")).as_str();
    if (command == "SHOW CATALOGS" || command == "SHOW SCHEMAS" || command == "SHOW TABLES" ||
        command == "SHOW COLUMNS")
        return QueryModeEnum::JDBC;
    // This test must stay ahead of the next one, whose shorter prefix also fits these texts and
    // would send them to SQL.
    if (compact.rfind("SELECT*FROMVL", 0) == 0) return QueryModeEnum::JDBC;
    if (compact.rfind("SELECT*FROM", 0) == 0) return QueryModeEnum::SQL;
    if (includes_jdbc_references(stripped)) return QueryModeEnum::JDBC;
    // Comes before the information-schema test, so select a from vl.information_schema.tables is
    // routed to OLVEX.
    if (uses_vl_catalog(stripped)) return QueryModeEnum::OLVEX;
    if (includes_information_schema_references(stripped)) return QueryModeEnum::SQL;
    return QueryModeEnum::OLVEX;
}

}  // namespace velmora
