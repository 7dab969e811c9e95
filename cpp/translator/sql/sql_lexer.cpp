/*
 * Cuts a SQL text into tokens by scanning it once from left to right; `next` picks each token's
 * kind from its leading bytes and leaves finding the end of a quoted or commented run to `quoted`,
 * `block_comment` and `dollar_quoted`. SqlReadings keeps one such token list for a known language,
 * and otherwise DuckDB's list plus the other target languages' lists when `readings_can_differ`
 * finds a reason for them. `agree` then compares the lists, and Cursor walks them side by side.
 * Tokens hold byte offsets, not text, so they mean something only next to the string they were cut
 * from.
 */
#include "translator/sql/sql_lexer.hpp"

#include <array>
#include <cstring>

namespace velmora {

namespace {

// Character classes, looked up per byte.
enum : unsigned char { kSpace = 1, kWord = 2 };

constexpr std::array<unsigned char, 256> make_classes() {
    std::array<unsigned char, 256> out{};
    for (int c = 0; c < 256; ++c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') out[c] = kSpace;
        // Bytes from 0x80 up count as word characters, so a multi-byte UTF-8 letter is never split
        // between two tokens.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
            c == '@' || c >= 0x80)
            out[c] = kWord;
    }
    return out;
}
constexpr std::array<unsigned char, 256> kClasses = make_classes();

// The cast matters: a plain char can be signed, and a non-ASCII byte would then index the table
// with a negative number.
bool is_space(char c) { return kClasses[static_cast<unsigned char>(c)] == kSpace; }
bool is_word_char(char c) { return kClasses[static_cast<unsigned char>(c)] == kWord; }

// Tags hold non-ASCII letters too: every byte of a multi-byte character.
bool is_tag_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool is_tag_char(char c) { return is_tag_start(c) || (c >= '0' && c <= '9'); }

// Keeps a view of the text and a reference to the lexicon, so both must outlive it; `lex_sql`
// builds and uses one within a single expression.
class Lexer {
public:
    Lexer(std::string_view sql, const SqlLexicon& lexicon) : s_(sql), lx_(lexicon) {}

    std::vector<SqlToken> run() {
        std::vector<SqlToken> out;
        // A guess of one token per three bytes, to spare reallocations; the vector still grows
        // when there are more.
        out.reserve(s_.size() / 3 + 1);
        size_t i = 0;
        while (i < s_.size()) {
            const size_t begin = i;
            size_t open = i;
            // Every path through `next` consumes at least one byte, which is what ends this loop,
            // and each token begins where the one before it ended.
            SqlTokenKind kind = next(i, open);
            out.push_back(SqlToken{kind, begin, i, open});
        }
        return out;
    }

private:
    // Reads past the end give NUL, which equals none of the characters tested for, so look-ahead
    // needs no bounds check of its own.
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
    bool word_before(size_t i) const { return i > 0 && is_word_char(s_[i - 1]); }

    // Reads the token at `i`, moves `i` past it and sets `open`.
    SqlTokenKind next(size_t& i, size_t& open) {
        // The order of the tests counts: E and $ are word characters too, so the prefixed and
        // dollar-quoted forms must be tried before the plain word run, which would swallow them.
        const char c = s_[i];
        if (is_space(c)) {
            while (i < s_.size() && is_space(s_[i])) ++i;
            return SqlTokenKind::Space;
        }
        if ((c == '-' && at(i + 1) == '-') || (c == '#' && lx_.hash_comments)) {
            // Where a carriage return does not end the comment, one before a
            // line feed is white space all the same.
            while (i < s_.size() && s_[i] != '\n' && !(s_[i] == '\r' && (lx_.comment_ends_at_cr || at(i + 1) == '\n')))
                ++i;
            // The line break is left for the next Space token, so a caller can see that the
            // comment must stay followed by one.
            return SqlTokenKind::LineComment;
        }
        if (c == '/' && at(i + 1) == '*') {
            block_comment(i);
            return SqlTokenKind::BlockComment;
        }
        if (c == '\'') {
            quoted(i, '\'', lx_.backslash_escapes);
            return SqlTokenKind::Text;
        }
        if (c == '"') {
            quoted(i, '"', lx_.backslash_escapes);
            // Where every quoted text reads escapes (BigQuery), a double
            // quote opens a text; elsewhere it opens a name.
            return lx_.backslash_escapes ? SqlTokenKind::Text : SqlTokenKind::QuotedName;
        }
        if (c == '`') {
            quoted(i, '`', lx_.backslash_escapes);
            return SqlTokenKind::QuotedName;
        }
        // `open` moves to the quote while the token still begins at the E: for E'a' at offset 0,
        // begin is 0, open is 1 and end is 4.
        if ((c == 'E' || c == 'e') && lx_.escape_string_prefix && at(i + 1) == '\'' && !word_before(i)) {
            open = i + 1;
            i = open;
            quoted(i, '\'', true);
            return SqlTokenKind::Text;
        }
        // `dollar_quoted` comes last in the condition because it moves `i` when it succeeds; on
        // failure `i` is untouched and the $ starts an ordinary word, as in $1.
        if (c == '$' && lx_.dollar_quotes && !word_before(i) && dollar_quoted(i)) return SqlTokenKind::Text;
        if (is_word_char(c)) {
            while (i < s_.size() && is_word_char(s_[i])) ++i;
            return SqlTokenKind::Word;
        }
        ++i;
        switch (c) {
            case '(':
            case ')':
            case '[':
            case ']':
            case '{':
            case '}': return SqlTokenKind::Bracket;
            case ',':
            case ';': return SqlTokenKind::Separator;
            default: return SqlTokenKind::Other;
        }
    }

    void block_comment(size_t& i) {
        int depth = 0;
        while (i < s_.size()) {
            if (s_[i] == '/' && at(i + 1) == '*' && (depth == 0 || lx_.nested_comments)) {
                ++depth;
                i += 2;
            } else if (s_[i] == '*' && at(i + 1) == '/') {
                i += 2;
                if (--depth == 0) return;
            } else {
                ++i;
            }
        }
    }

    // A quoted run from the quote at `i`. A doubled quote stays inside in
    // every language: where it is not an escape it ends one literal and opens
    // the next, which covers the same bytes.
    void quoted(size_t& i, char quote, bool backslash) {
        // Checked before the single-quote scan, which would take the second and third quotes of
        // the opener for a doubled quote. Backticks have no tripled form.
        if (lx_.triple_quotes && quote != '`' && at(i + 1) == quote && at(i + 2) == quote) {
            i += 3;
            while (i < s_.size()) {
                if (backslash && s_[i] == '\\') {
                    // The escaped byte is skipped unseen, so an escaped quote cannot close the
                    // text. When the backslash is the last byte this steps one past the end, hence
                    // the reset to the size after the loop.
                    i += 2;
                } else if (s_[i] == quote && at(i + 1) == quote && at(i + 2) == quote) {
                    i += 3;
                    return;
                } else {
                    ++i;
                }
            }
            i = s_.size();
            return;
        }
        ++i;
        while (i < s_.size()) {
            if (backslash && s_[i] == '\\') {
                i += 2;
            } else if (s_[i] == quote) {
                // In 'it''s' the quote at offset 3 is followed by another, so the scan jumps to 5;
                // the quote at 6 has no twin and the run ends at 7.
                if (at(i + 1) != quote) {
                    ++i;
                    return;
                }
                i += 2;
            } else {
                ++i;
            }
        }
        // Reached when no quote closes the run; it also pulls back an `i` that a final backslash
        // pushed past the end.
        i = s_.size();
    }

    // $tag$ ... $tag$ from `i` (the first $); false when no tag opens there.
    bool dollar_quoted(size_t& i) {
        size_t j = i + 1;
        if (j < s_.size() && (is_tag_start(s_[j]) || (lx_.dollar_tag_digit_first && is_tag_char(s_[j]))))
            while (j < s_.size() && is_tag_char(s_[j])) ++j;
        if (at(j) != '$') return false;
        // The tag includes both dollar signs, so the closer must match it exactly: for $a$x$a$ the
        // tag is $a$, the closer is found at 4 and the token ends at 7. An empty tag gives $$.
        const std::string_view tag = s_.substr(i, j + 1 - i);
        const size_t close = s_.find(tag, j + 1);
        i = close == std::string_view::npos ? s_.size() : close + tag.size();
        return true;
    }

    std::string_view s_;
    const SqlLexicon& lx_;
};

// The lexicons of the languages whose SQL the engine writes.
const std::array<SqlLexicon, 4>& target_lexicons() {
    // DuckDB must stay first, since the constructor lexes with entry 0 and `tokens()` returns that
    // reading.
    static const std::array<SqlLexicon, 4> lexicons = {
        dialect_profile(LanguageEnum::DUCKDB).lexicon, dialect_profile(LanguageEnum::TRINO).lexicon,
        dialect_profile(LanguageEnum::BIGQUERY).lexicon, dialect_profile(LanguageEnum::DATAFUSION).lexicon};
    return lexicons;
}

// Whether the target lexicons can read this text differently: they differ
// only on backslashes, # and $ signs, carriage returns, tripled quotes and
// comments inside comments.
bool readings_can_differ(std::string_view sql, const std::vector<SqlToken>& first) {
    // A cheap test that may say yes needlessly, as for a # inside a quoted text; that costs three
    // more readings, while a wrong no would hide a disagreement.
    for (char c : {'\\', '#', '$', '\r'})
        if (sql.find(c) != std::string_view::npos) return true;
    if (sql.find("'''") != std::string_view::npos || sql.find("\"\"\"") != std::string_view::npos) return true;
    for (const SqlToken& t : first)
        if (t.kind == SqlTokenKind::BlockComment &&
            sql.substr(t.begin + 2, t.end - t.begin - 2).find("/*") != std::string_view::npos)
            return true;
    return false;
}

}  // namespace

std::vector<SqlToken> lex_sql(std::string_view sql, const SqlLexicon& lexicon) { return Lexer(sql, lexicon).run(); }

std::optional<SqlLexicon> lexicon_of(std::optional<LanguageEnum> language) {
    if (!language) return std::nullopt;
    return dialect_profile(*language).lexicon;
}

// Each path stores at least one reading, which `tokens()` relies on when it takes the front.
SqlReadings::SqlReadings(std::string_view sql, std::optional<LanguageEnum> language) {
    if (auto lexicon = lexicon_of(language)) {
        readings_.push_back(lex_sql(sql, *lexicon));
        return;
    }
    const auto& lexicons = target_lexicons();
    readings_.push_back(lex_sql(sql, lexicons[0]));
    if (!readings_can_differ(sql, readings_[0])) return;
    for (size_t k = 1; k < lexicons.size(); ++k) readings_.push_back(lex_sql(sql, lexicons[k]));
}

bool SqlReadings::agree() const {
    auto literals = [](const std::vector<SqlToken>& tokens) {
        std::vector<std::pair<size_t, size_t>> out;
        // Kinds are left out of the comparison, so "x" agrees though it is a text in BigQuery and
        // a name elsewhere. Using `open` rather than `begin` lets E'a' agree whether or not the E
        // is read as a prefix.
        for (const SqlToken& t : tokens)
            if (t.literal()) out.emplace_back(t.open, t.end);
        return out;
    };
    if (readings_.size() < 2) return true;
    const auto first = literals(readings_[0]);
    for (size_t k = 1; k < readings_.size(); ++k)
        if (literals(readings_[k]) != first) return false;
    return true;
}

// Each reading has its own index that only moves forward, so a whole ascending walk costs one pass
// per reading; a smaller `pos` later would miss tokens already passed. For 'ab' at offset 0,
// position 0 is inside with comments counted but not without, as the opening quote is not yet
// inside the quotes; positions 1 to 3 are inside both ways.
bool SqlReadings::Cursor::inside(size_t pos, bool with_comments) {
    for (size_t k = 0; k < readings_.readings_.size(); ++k) {
        const auto& tokens = readings_.readings_[k];
        size_t& n = next_[k];
        while (n < tokens.size() && tokens[n].end <= pos) ++n;
        // This reading has no token left at `pos`, but the others must still be asked, since one
        // reading is enough for a yes.
        if (n == tokens.size()) continue;
        const SqlToken& t = tokens[n];
        if (t.begin > pos || !t.literal()) continue;
        if (with_comments) return true;
        // A quoted text or name that opened before this byte.
        if ((t.kind == SqlTokenKind::Text || t.kind == SqlTokenKind::QuotedName) && t.open < pos) return true;
    }
    return false;
}

bool SqlReadings::Cursor::inside_quotes(size_t pos) { return inside(pos, false); }
bool SqlReadings::Cursor::inside_literal(size_t pos) { return inside(pos, true); }

}  // namespace velmora
