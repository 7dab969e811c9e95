#include "translator/sql/sql_layout.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "translator/sql/sql_lexer.hpp"

namespace velmora {

namespace {

constexpr int kIndentWidth = 4;
// Deeper nesting is not indented further, so that the output stays within a
// constant factor of the input however deep the brackets go.
constexpr int kMaxIndentLevel = 32;

// ------------------------------------------------------------------ keywords

bool word_is(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

template <size_t N>
bool word_in(std::string_view word, const std::array<std::string_view, N>& words) {
    if (word.size() > 10) return false;
    for (std::string_view w : words)
        if (word_is(word, w)) return true;
    return false;
}

// Keywords that open a clause of a query on a line of their own.
constexpr std::array<std::string_view, 11> kClauseWords = {"SELECT", "FROM",   "WHERE",     "HAVING", "QUALIFY", "WINDOW",
                                                           "LIMIT",  "OFFSET", "UNION",     "INTERSECT", "VALUES"};
constexpr std::string_view kExcept = "EXCEPT";
// Words that open a join.
constexpr std::array<std::string_view, 11> kJoinWords = {"JOIN", "LEFT",  "RIGHT", "FULL", "INNER",     "CROSS",
                                                         "NATURAL", "ASOF", "SEMI", "ANTI", "POSITIONAL"};
// Words that open a query inside brackets.
constexpr std::array<std::string_view, 4> kQueryStarts = {"SELECT", "WITH", "VALUES", "FROM"};

// ------------------------------------------------------------------ layout

enum class FrameKind { Query, Expression, Case };

struct Frame {
    FrameKind kind;
    int indent;         // lines of the content start here
    int close_indent;   // the closing bracket's line
    int item_indent;    // a query's items after a comma
    bool fresh = true;  // nothing written in the frame yet
};

enum class Gap { None, Space, Line, Verbatim };

class Layout {
public:
    Layout(std::string_view sql, const std::vector<SqlToken>& tokens) : s_(sql), tokens_(tokens) {
        // Significant tokens: everything but white space.
        sig_.reserve(tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind != SqlTokenKind::Space) sig_.push_back(i);
        out_.reserve(sql.size() + sql.size() / 8);
        frames_.push_back(Frame{FrameKind::Query, 0, 0, 1});
    }

    std::string run() {
        for (size_t k = 0; k < sig_.size(); ++k) {
            const SqlToken& t = tokens_[sig_[k]];
            if (k > 0) separate(k);
            out_.append(s_.substr(t.begin, t.end - t.begin));
            after(k);
        }
        return std::move(out_);
    }

private:
    std::string_view text(const SqlToken& t) const { return s_.substr(t.begin, t.end - t.begin); }
    const SqlToken& sig(size_t k) const { return tokens_[sig_[k]]; }
    bool is_char(const SqlToken& t, char c) const { return t.end - t.begin == 1 && s_[t.begin] == c; }
    bool is_word(const SqlToken& t, std::string_view upper) const {
        return t.kind == SqlTokenKind::Word && word_is(text(t), upper);
    }
    bool is_comment(const SqlToken& t) const {
        return t.kind == SqlTokenKind::LineComment || t.kind == SqlTokenKind::BlockComment;
    }
    bool standalone(const SqlToken& t) const {
        return t.kind == SqlTokenKind::Bracket || t.kind == SqlTokenKind::Separator;
    }
    bool closes(const SqlToken& t) const { return t.kind == SqlTokenKind::Bracket && (is_char(t, ')') || is_char(t, ']') || is_char(t, '}')); }
    bool opens(const SqlToken& t) const { return t.kind == SqlTokenKind::Bracket && !closes(t); }

    // The next significant token after k that is not a comment, or null.
    const SqlToken* ahead(size_t k) const {
        for (size_t j = k + 1; j < sig_.size(); ++j)
            if (!is_comment(sig(j))) return &sig(j);
        return nullptr;
    }

    // A word used as a keyword: not a member after a dot.
    bool keyword_position(size_t k) const {
        if (k == 0) return true;
        const SqlToken& prev = sig(k - 1);
        return !(is_char(prev, '.') && prev.end == sig(k).begin);
    }

    // Whether the word at k opens a clause of the query frame.
    bool clause_start(size_t k) const {
        const SqlToken& t = sig(k);
        if (t.kind != SqlTokenKind::Word || !keyword_position(k)) return false;
        const std::string_view w = text(t);
        const SqlToken* next = ahead(k);
        if (word_is(w, "GROUP") || word_is(w, "ORDER")) return next && is_word(*next, "BY");
        if (word_is(w, "WITH")) return frames_.back().fresh;
        if (word_is(w, "FROM") && k > 0 && is_word(sig(k - 1), "DISTINCT")) return false;
        // SELECT * EXCEPT (...) names columns; it opens no clause.
        if (word_is(w, kExcept)) return !(k > 0 && is_char(sig(k - 1), '*'));
        if (word_in(w, kClauseWords)) return true;
        if (word_in(w, kJoinWords)) {
            // The first word of a join phrase: LEFT OUTER JOIN breaks before LEFT.
            if (k > 0 && (word_in(text(sig(k - 1)), kJoinWords) || is_word(sig(k - 1), "OUTER"))) return false;
            return word_is(w, "JOIN") || (next && next->kind == SqlTokenKind::Word &&
                                          (word_in(text(*next), kJoinWords) || is_word(*next, "OUTER")));
        }
        return false;
    }

    int capped(int level) const { return std::clamp(level, 0, kMaxIndentLevel); }

    void newline(int level) {
        level = capped(level);
        out_ += '\n';
        out_.append(static_cast<size_t>(level * kIndentWidth), ' ');
        line_indent_ = level;
    }

    // The frame that a closing bracket closes: the innermost bracket frame.
    const Frame* bracket_frame() const {
        for (size_t i = frames_.size(); i-- > 1;)
            if (frames_[i].kind != FrameKind::Case) return &frames_[i];
        return nullptr;
    }

    // Writes the white space between significant tokens k-1 and k.
    void separate(size_t k) {
        const SqlToken& prev = sig(k - 1);
        const SqlToken& cur = sig(k);
        const std::string_view gap = s_.substr(prev.end, cur.begin - prev.end);
        const bool had_space = !gap.empty();
        const bool had_line = gap.find('\n') != std::string_view::npos;
        Gap g = had_space ? Gap::Space : Gap::None;
        int level = line_indent_;
        const Frame& top = frames_.back();

        if (prev.kind == SqlTokenKind::LineComment) {
            g = Gap::Line;
            level = continuation();
        } else if (prev.kind == SqlTokenKind::Text && cur.kind == SqlTokenKind::Text) {
            g = Gap::Verbatim;
        } else if (is_comment(prev) || is_comment(cur)) {
            if (had_line) {
                g = Gap::Line;
                level = continuation();
            }
        } else if (break_next_) {
            g = Gap::Line;
            level = top.indent;
        } else if (is_char(cur, ',') || is_char(cur, ';')) {
            g = Gap::None;
        } else if (closes(cur)) {
            const Frame* f = bracket_frame();
            if (f && (f->kind == FrameKind::Query || had_line)) {
                g = Gap::Line;
                level = f->close_indent;
            } else {
                g = Gap::None;
            }
        } else if (is_char(prev, ',')) {
            if (top.kind == FrameKind::Query) {
                g = Gap::Line;
                level = top.item_indent;
            } else if (top.kind == FrameKind::Expression && had_line) {
                g = Gap::Line;
                level = top.indent;
            } else {
                g = Gap::Space;
            }
        } else if (is_char(prev, ';')) {
            g = Gap::Line;
            level = top.indent;
        } else if (opens(prev) && frames_.size() > 1 && top.kind != FrameKind::Case) {
            if (top.kind == FrameKind::Query || had_line) {
                g = Gap::Line;
                level = top.indent;
            } else {
                g = Gap::None;
            }
        } else if (top.kind == FrameKind::Query && clause_start(k)) {
            g = Gap::Line;
            level = top.indent;
        } else if (top.kind == FrameKind::Case && cur.kind == SqlTokenKind::Word && keyword_position(k) &&
                   (word_is(text(cur), "WHEN") || word_is(text(cur), "ELSE"))) {
            g = Gap::Line;
            level = top.indent + 1;
        } else if (top.kind == FrameKind::Case && is_word(cur, "END") && keyword_position(k)) {
            g = Gap::Line;
            level = top.indent;
        } else if (top.kind == FrameKind::Expression && had_line) {
            g = Gap::Line;
            level = top.indent;
        }
        break_next_ = false;

        // Tokens that touch stay touching, but beside a bracket or a comma.
        if (!had_space && g != Gap::None && g != Gap::Verbatim && !standalone(prev) && !standalone(cur))
            g = Gap::None;
        switch (g) {
            case Gap::None: break;
            case Gap::Space: out_ += ' '; break;
            case Gap::Line: newline(level); break;
            case Gap::Verbatim: out_.append(gap); break;
        }
    }

    // Where a line that the input broke goes in the current frame.
    int continuation() const {
        const Frame& top = frames_.back();
        if (top.kind == FrameKind::Case) return top.indent + 1;
        if (top.kind == FrameKind::Query && !top.fresh && line_indent_ > top.indent) return line_indent_;
        return top.indent;
    }

    // Updates the frames after significant token k was written.
    void after(size_t k) {
        const SqlToken& t = sig(k);
        if (is_comment(t)) return;
        Frame& top = frames_.back();
        if (top.kind == FrameKind::Query && clause_start(k)) {
            if (word_is(text(t), "WITH")) {
                top.item_indent = top.indent;
                break_next_ = true;
            } else {
                top.item_indent = top.indent + 1;
            }
        }
        // A new statement may open with WITH again.
        top.fresh = is_char(t, ';');
        if (opens(t)) {
            const SqlToken* next = ahead(k);
            const bool query = is_char(t, '(') && next && next->kind == SqlTokenKind::Word &&
                               word_in(text(*next), kQueryStarts);
            frames_.push_back(Frame{query ? FrameKind::Query : FrameKind::Expression, line_indent_ + 1, line_indent_,
                                    line_indent_ + 2});
        } else if (closes(t)) {
            if (bracket_frame()) {
                while (frames_.back().kind == FrameKind::Case) frames_.pop_back();
                frames_.pop_back();
            }
        } else if (is_word(t, "CASE") && keyword_position(k)) {
            frames_.push_back(Frame{FrameKind::Case, line_indent_, line_indent_, line_indent_});
        } else if (is_word(t, "END") && keyword_position(k) && top.kind == FrameKind::Case) {
            frames_.pop_back();
        }
    }

    std::string_view s_;
    const std::vector<SqlToken>& tokens_;
    std::vector<size_t> sig_;
    std::vector<Frame> frames_;
    std::string out_;
    int line_indent_ = 0;
    bool break_next_ = false;
};

}  // namespace

std::string beautify(std::string_view sql, std::optional<LanguageEnum> language) {
    SqlReadings readings(sql, language);
    if (!readings.agree()) return std::string(sql);
    return Layout(sql, readings.tokens()).run();
}

std::string indent(std::string_view text, int64_t depth, std::optional<LanguageEnum> language) {
    if (depth <= 0 || text.empty()) return std::string(text);
    const std::string pad(static_cast<size_t>(std::min<int64_t>(depth, kMaxIndentLevel) * kIndentWidth), ' ');
    SqlReadings readings(text, language);
    SqlReadings::Cursor cursor(readings);
    std::string out;
    out.reserve(text.size() + text.size() / 8 + pad.size());
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view content = text.substr(line, end - line);
        const bool blank = content.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
        if (!blank && !cursor.inside_quotes(line)) out += pad;
        out.append(content);
        line = end;
    }
    return out;
}

}  // namespace velmora
