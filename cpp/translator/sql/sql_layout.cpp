#include "translator/sql/sql_layout.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "translator/sql/sql_lexer.hpp"

namespace velmora {

namespace {

constexpr int kIndentWidth = 4;
// Deeper nesting is not indented further, so that the output stays within a
// constant factor of the input however deep the brackets go.
constexpr int kMaxIndentLevel = 32;

// ------------------------------------------------------------------ keywords

// The words the layout reacts to.
enum class Kw : unsigned char {
    None, Select, From, Where, Having, Qualify, Window, Limit, Offset, Union, Intersect, Except, Values, With,
    Group, Order, By, Join, Left, Right, Full, Inner, Cross, Natural, Asof, Semi, Anti, Positional, Outer,
    Distinct, Case, When, Else, End,
};

constexpr std::pair<std::string_view, Kw> kKeywords[] = {
    {"SELECT", Kw::Select}, {"FROM", Kw::From},       {"WHERE", Kw::Where},           {"HAVING", Kw::Having},
    {"QUALIFY", Kw::Qualify}, {"WINDOW", Kw::Window}, {"LIMIT", Kw::Limit},           {"OFFSET", Kw::Offset},
    {"UNION", Kw::Union},   {"INTERSECT", Kw::Intersect}, {"EXCEPT", Kw::Except},     {"VALUES", Kw::Values},
    {"WITH", Kw::With},     {"GROUP", Kw::Group},     {"ORDER", Kw::Order},           {"BY", Kw::By},
    {"JOIN", Kw::Join},     {"LEFT", Kw::Left},       {"RIGHT", Kw::Right},           {"FULL", Kw::Full},
    {"INNER", Kw::Inner},   {"CROSS", Kw::Cross},     {"NATURAL", Kw::Natural},       {"ASOF", Kw::Asof},
    {"SEMI", Kw::Semi},     {"ANTI", Kw::Anti},       {"POSITIONAL", Kw::Positional}, {"OUTER", Kw::Outer},
    {"DISTINCT", Kw::Distinct}, {"CASE", Kw::Case},   {"WHEN", Kw::When},             {"ELSE", Kw::Else},
    {"END", Kw::End},
};

Kw keyword_of(std::string_view word) {
    if (word.size() < 2 || word.size() > 10) return Kw::None;
    char upper[10];
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (upper[0] < 'A' || upper[0] > 'Z') return Kw::None;
    // The keywords by first letter: a word is compared with a few at most.
    static const auto by_letter = [] {
        std::array<std::vector<std::pair<std::string_view, Kw>>, 26> out;
        for (const auto& entry : kKeywords) out[static_cast<size_t>(entry.first[0] - 'A')].push_back(entry);
        return out;
    }();
    for (const auto& [text, kw] : by_letter[static_cast<size_t>(upper[0] - 'A')])
        if (text.size() == word.size() && std::memcmp(text.data(), upper, word.size()) == 0) return kw;
    return Kw::None;
}

// Keywords that open a clause of a query on a line of their own.
bool clause_word(Kw k) {
    switch (k) {
        case Kw::Select:
        case Kw::From:
        case Kw::Where:
        case Kw::Having:
        case Kw::Qualify:
        case Kw::Window:
        case Kw::Limit:
        case Kw::Offset:
        case Kw::Union:
        case Kw::Intersect:
        case Kw::Values: return true;
        default: return false;
    }
}

// Words of a join phrase (OUTER aside).
bool join_word(Kw k) { return k >= Kw::Join && k <= Kw::Positional; }

// Words that open a query inside brackets.
bool query_start(Kw k) { return k == Kw::Select || k == Kw::With || k == Kw::Values || k == Kw::From; }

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

// A significant token (not white space) with what the layout asks of it.
struct Item {
    const SqlToken* token;
    Kw kw;      // the keyword it is, where a keyword may stand
    char ch;    // its character when it is one bracket, separator or other
    bool comment;
};

class Layout {
public:
    Layout(std::string_view sql, const std::vector<SqlToken>& tokens) : s_(sql) {
        items_.reserve(tokens.size() / 2 + 1);
        for (const SqlToken& t : tokens) {
            if (t.kind == SqlTokenKind::Space) continue;
            Item item{&t, Kw::None, 0, t.kind == SqlTokenKind::LineComment || t.kind == SqlTokenKind::BlockComment};
            if (t.end - t.begin == 1 && t.kind != SqlTokenKind::Word) item.ch = s_[t.begin];
            // A word after a touching dot is a member name, never a keyword.
            const bool member = !items_.empty() && items_.back().ch == '.' && items_.back().token->end == t.begin;
            if (t.kind == SqlTokenKind::Word && !member) item.kw = keyword_of(s_.substr(t.begin, t.end - t.begin));
            items_.push_back(item);
        }
        // The next item that is not a comment, for the look-ahead.
        next_.assign(items_.size(), items_.size());
        for (size_t k = items_.size(); k-- > 1;)
            next_[k - 1] = items_[k].comment ? next_[k] : k;
        out_.reserve(sql.size() + sql.size() / 8);
        frames_.push_back(Frame{FrameKind::Query, 0, 0, 1});
    }

    std::string run() {
        for (size_t k = 0; k < items_.size(); ++k) {
            const SqlToken& t = *items_[k].token;
            const bool clause = frames_.back().kind == FrameKind::Query && clause_start(k);
            if (k > 0) separate(k, clause);
            out_.append(s_.data() + t.begin, t.end - t.begin);
            after(k, clause);
        }
        return std::move(out_);
    }

private:
    static bool closes(char c) { return c == ')' || c == ']' || c == '}'; }
    static bool opens(char c) { return c == '(' || c == '[' || c == '{'; }
    static bool standalone(char c) { return opens(c) || closes(c) || c == ',' || c == ';'; }
    Kw kw_after(size_t k) const { return next_[k] < items_.size() ? items_[next_[k]].kw : Kw::None; }

    // Whether the word at k opens a clause of the query frame.
    bool clause_start(size_t k) const {
        const Kw kw = items_[k].kw;
        if (kw == Kw::None) return false;
        const Kw prev = k > 0 ? items_[k - 1].kw : Kw::None;
        switch (kw) {
            case Kw::Group:
            case Kw::Order: return kw_after(k) == Kw::By;
            case Kw::With: return frames_.back().fresh;
            case Kw::From: return prev != Kw::Distinct;
            // SELECT * EXCEPT (...) names columns; it opens no clause.
            case Kw::Except: return !(k > 0 && items_[k - 1].ch == '*');
            default: break;
        }
        if (clause_word(kw)) return true;
        if (join_word(kw)) {
            // The first word of a join phrase: LEFT OUTER JOIN breaks before LEFT.
            if (join_word(prev) || prev == Kw::Outer) return false;
            const Kw next = kw_after(k);
            return kw == Kw::Join || join_word(next) || next == Kw::Outer;
        }
        return false;
    }

    void newline(int level) {
        level = std::clamp(level, 0, kMaxIndentLevel);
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

    // Writes the white space between items k-1 and k.
    void separate(size_t k, bool clause) {
        const Item& prev = items_[k - 1];
        const Item& cur = items_[k];
        const size_t gap_begin = prev.token->end, gap_end = cur.token->begin;
        const bool had_space = gap_end > gap_begin;
        const bool had_line = had_space && std::memchr(s_.data() + gap_begin, '\n', gap_end - gap_begin);
        Gap g = had_space ? Gap::Space : Gap::None;
        int level = line_indent_;
        const Frame& top = frames_.back();

        if (prev.token->kind == SqlTokenKind::LineComment) {
            g = Gap::Line;
            level = continuation();
        } else if (prev.token->kind == SqlTokenKind::Text && cur.token->kind == SqlTokenKind::Text) {
            g = Gap::Verbatim;
        } else if (prev.comment || cur.comment) {
            if (had_line) {
                g = Gap::Line;
                level = continuation();
            }
        } else if (break_next_) {
            g = Gap::Line;
            level = top.indent;
        } else if (cur.ch == ',' || cur.ch == ';') {
            g = Gap::None;
        } else if (closes(cur.ch)) {
            const Frame* f = bracket_frame();
            if (f && (f->kind == FrameKind::Query || had_line)) {
                g = Gap::Line;
                level = f->close_indent;
            } else {
                g = Gap::None;
            }
        } else if (prev.ch == ',') {
            if (top.kind == FrameKind::Query) {
                g = Gap::Line;
                level = top.item_indent;
            } else if (top.kind == FrameKind::Expression && had_line) {
                g = Gap::Line;
                level = top.indent;
            } else {
                g = Gap::Space;
            }
        } else if (prev.ch == ';') {
            g = Gap::Line;
            level = top.indent;
        } else if (opens(prev.ch) && frames_.size() > 1 && top.kind != FrameKind::Case) {
            if (top.kind == FrameKind::Query || had_line) {
                g = Gap::Line;
                level = top.indent;
            } else {
                g = Gap::None;
            }
        } else if (clause) {
            g = Gap::Line;
            level = top.indent;
        } else if (top.kind == FrameKind::Case && (cur.kw == Kw::When || cur.kw == Kw::Else)) {
            g = Gap::Line;
            level = top.indent + 1;
        } else if (top.kind == FrameKind::Case && cur.kw == Kw::End) {
            g = Gap::Line;
            level = top.indent;
        } else if (top.kind == FrameKind::Expression && had_line) {
            g = Gap::Line;
            level = top.indent;
        }
        break_next_ = false;

        // Tokens that touch stay touching, but beside a bracket or a comma.
        if (!had_space && g != Gap::None && g != Gap::Verbatim && !standalone(prev.ch) && !standalone(cur.ch))
            g = Gap::None;
        switch (g) {
            case Gap::None: break;
            case Gap::Space: out_ += ' '; break;
            case Gap::Line: newline(level); break;
            case Gap::Verbatim: out_.append(s_.data() + gap_begin, gap_end - gap_begin); break;
        }
    }

    // Where a line that the input broke goes in the current frame.
    int continuation() const {
        const Frame& top = frames_.back();
        if (top.kind == FrameKind::Case) return top.indent + 1;
        if (top.kind == FrameKind::Query && !top.fresh && line_indent_ > top.indent) return line_indent_;
        return top.indent;
    }

    // Updates the frames after item k was written.
    void after(size_t k, bool clause) {
        const Item& item = items_[k];
        if (item.comment) return;
        Frame& top = frames_.back();
        if (clause) {
            if (item.kw == Kw::With) {
                top.item_indent = top.indent;
                break_next_ = true;
            } else {
                top.item_indent = top.indent + 1;
            }
        }
        // A new statement may open with WITH again.
        top.fresh = item.ch == ';';
        if (opens(item.ch)) {
            const bool query = item.ch == '(' && query_start(kw_after(k));
            frames_.push_back(Frame{query ? FrameKind::Query : FrameKind::Expression, line_indent_ + 1, line_indent_,
                                    line_indent_ + 2});
        } else if (closes(item.ch)) {
            if (bracket_frame()) {
                while (frames_.back().kind == FrameKind::Case) frames_.pop_back();
                frames_.pop_back();
            }
        } else if (item.kw == Kw::Case) {
            frames_.push_back(Frame{FrameKind::Case, line_indent_, line_indent_, line_indent_});
        } else if (item.kw == Kw::End && top.kind == FrameKind::Case) {
            frames_.pop_back();
        }
    }

    std::string_view s_;
    std::vector<Item> items_;
    std::vector<size_t> next_;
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
