/*
 * Finds feature references introduced by a percent sign and substitutes SQL text for them.
 * Extraction walks lexer tokens to tell a reference from a modulo operator or a percent sign
 * inside a literal, and records each reference with its byte range. Replacement relies on those
 * ranges being ascending and disjoint, since it copies the SQL between them in one pass. The
 * writer of pattern text shares the bare-name scan with the reader, so both agree on which names
 * need quotes.
 */
#include "translator/sql/feature_patterns.hpp"

#include <unordered_map>

#include "translator/sql/sql_lexer.hpp"

namespace velmora {

namespace {

// Plain ASCII ranges, independent of the locale; a name with other letters has to be quoted.
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// The end of a bare dotted name that starts at `i`.
size_t bare_name_end(std::string_view s, size_t i) {
    size_t end = i;
    while (true) {
        while (end < s.size() && is_name_char(s[end])) ++end;
        // A dot belongs to the name only when a name character follows. "%a.b." therefore ends
        // after "b" and leaves the last dot to the SQL.
        if (end + 1 < s.size() && s[end] == '.' && is_name_char(s[end + 1])) {
            ++end;
            continue;
        }
        return end;
    }
}

// A reference at the percent sign `pct`, when one is written there.
bool read_reference(std::string_view s, size_t pct, FeaturePattern& out) {
    const size_t i = pct + 1;
    if (i >= s.size()) return false;
    if (is_name_start(s[i])) {
        const size_t end = bare_name_end(s, i);
        out = FeaturePattern{std::string(s.substr(i, end - i)), std::string(s.substr(pct, end - pct)), pct, end};
        return true;
    }
    if (s[i] != '"') return false;
    std::string name;
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != '"') {
            name += s[j];
        } else if (j + 1 < s.size() && s[j + 1] == '"') {
            // A doubled quote stands for one quote and does not close the name: %"a""b" yields the
            // name a"b, while the recorded text keeps both quotes.
            name += '"';
            ++j;
        } else {
            if (name.empty()) return false;
            out = FeaturePattern{std::move(name), std::string(s.substr(pct, j + 1 - pct)), pct, j + 1};
            return true;
        }
    }
    return false;  // an unclosed quote names nothing
}

}  // namespace

std::vector<FeaturePattern> extract_feature_patterns_in_sql(std::string_view sql) {
    std::vector<FeaturePattern> out;
    if (sql.find('%') == std::string_view::npos) return out;
    SqlReadings readings(sql, std::nullopt);
    SqlReadings::Cursor cursor(readings);
    const std::vector<SqlToken>& tokens = readings.tokens();
    for (size_t k = 0; k < tokens.size(); ++k) {
        const SqlToken& t = tokens[k];
        if (t.kind != SqlTokenKind::Other || sql[t.begin] != '%') continue;
        if (k > 0) {
            // Directly after an operand, the sign is the modulo operator.
            const SqlToken& prev = tokens[k - 1];
            // Brackets are recognised by the last character of the token: in "f(x)%y" the sign
            // follows ")" and is skipped, in "(%y" it can start a reference.
            const char last = sql[prev.end - 1];
            if (prev.kind == SqlTokenKind::Word || prev.kind == SqlTokenKind::QuotedName ||
                prev.kind == SqlTokenKind::Text || last == ')' || last == ']')
                continue;
        }
        FeaturePattern found;
        if (!read_reference(sql, t.begin, found)) continue;
        // Every reading must see the sign outside any literal, and the quoted
        // name as one quoted name.
        if (cursor.inside_literal(t.begin)) continue;
        // `found` is moved from here, so the loop below reads the end from out.back(). It passes
        // over the tokens inside the reference, which keeps them from being examined as the start
        // of another.
        out.push_back(std::move(found));
        while (k + 1 < tokens.size() && tokens[k + 1].begin < out.back().end) ++k;
    }
    return out;
}

std::string replace_feature_patterns_in_sql(std::string_view sql,
                                            const std::vector<std::pair<std::string, std::string>>& feature_values) {
    std::unordered_map<std::string_view, std::string_view> values;
    // A name given twice takes its last value, as a mapping would.
    for (const auto& [name, value] : feature_values) values[name] = value;
    std::string out;
    size_t copied = 0;
    for (const FeaturePattern& ref : extract_feature_patterns_in_sql(sql)) {
        auto it = values.find(ref.name);
        // A reference without a value stays in the SQL as written, because `copied` does not move
        // past it.
        if (it == values.end()) continue;
        out.append(sql.substr(copied, ref.begin - copied));
        // The inserted value is not scanned again, so a "%z" inside it stays as it is.
        out.append(it->second);
        copied = ref.end;
    }
    // Zero can only mean that nothing was replaced, as even the shortest reference, "%x" at
    // position 0, ends at 2.
    if (copied == 0) return std::string(sql);
    out.append(sql.substr(copied));
    return out;
}

std::string feature_pattern_text(std::string_view name) {
    // The bare form needs the scan to consume the whole name: "a.b" gives %a.b, but "a b" stops at
    // the space and gives %"a b".
    if (!name.empty() && is_name_start(name[0]) && bare_name_end(name, 0) == name.size()) return "%" + std::string(name);
    std::string out = "%\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace velmora
