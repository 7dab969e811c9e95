/*
 * Finds the metaprogramming constructs in a query text without parsing it, and converts between
 * byte offsets, code points and lines. A MetaScan first splits off quoted texts and comments, then
 * walks the code once to collect parentheses, tokens, feature lists, and the words that open or
 * end a CONST block; the blocks are cut from those words afterwards. CodePoints and TextOrigin
 * turn the byte offsets into the positions users see, and TextEdits records replacements so that
 * offsets can be traced back. The collected lists are in text order, which the binary searches and
 * the overlap check depend on.
 */
#include "meta/meta_scan.hpp"

#include <algorithm>
#include <array>

#include "datamodel/misc/location.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters stay
// intact.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `upper` must already be in upper case, since only `word` is folded.
bool equals_upper(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (ascii_upper(word[i]) != upper[i]) return false;
    return true;
}

bool all_lower(std::string_view word) {
    return std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}
bool all_upper(std::string_view word) {
    return std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The index of a word is cast to MetaToken::Kind and also indexes opened_, so this order must
// match the enum.
constexpr std::array<std::string_view, 3> kTokenWords = {"@ECHO", "@LITERAL", "@BIND_KEYSET"};

// The kind of token `word` names, or -1.
int token_kind(std::string_view word, TokenCase token_case) {
    for (size_t kind = 0; kind < kTokenWords.size(); ++kind) {
        if (!equals_upper(word, kTokenWords[kind])) continue;
        // Unless ANY is asked for, a word must be wholly upper or wholly lower case: "@ECHO" and
        // "@echo" are tokens, "@Echo" is not.
        if (token_case == TokenCase::ANY || all_upper(word) || all_lower(word)) return static_cast<int>(kind);
    }
    return -1;
}

// The words after which a select item starts.
bool opens_select_item(std::string_view word) {
    for (std::string_view keyword : {"SELECT", "RETURN", "TRACE", "DEFINE", "WITH", "FOR", "CROSS"})
        if (equals_upper(word, keyword)) return true;
    return false;
}

bool is_quoted(TextStretch::Kind kind) { return kind != TextStretch::COMMENT; }

}  // namespace

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "@" counts as a word byte, so "@ECHO" is read as one word and "a@echo" is a word that starts no
// token. Bytes from 0x80 up keep names with multi-byte characters whole.
bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c >= 0x80;
}

// The scan must come first: the block search reads the CONST words and followers it collects.
MetaScan::MetaScan(std::string_view text, TokenCase token_case) : text_(text), stretches_(quoted_and_commented(text)) {
    scan(token_case);
    find_const_blocks();
}

void MetaScan::scan(TokenCase token_case) {
    const std::string_view s = text_;
    const size_t n = s.size();
    // The code "(" not closed yet, as indexes into parentheses_.
    std::vector<size_t> open_stack;
    struct Candidate {
        MetaToken::Kind kind;
        size_t start;
        size_t open;
    };
    // Candidates wait until the walk is over, because the closing parenthesis is not known when
    // the token is met.
    std::vector<Candidate> candidates;
    std::vector<size_t> star_opens;  // the "*" of each feature-list candidate, its "(" right after
    enum class Previous { START, COMMA, WORD, OTHER } previous = Previous::START;
    std::string_view previous_word;
    size_t k = 0;  // the first stretch not wholly before i

    // The first position at or after `from` that is neither white space nor
    // inside a comment.
    auto next_significant = [&](size_t from) {
        // Searches with its own copy of `k`, so looking ahead does not move the main walk.
        size_t j = from, stretch = k;
        while (j < n) {
            while (stretch < stretches_.size() && stretches_[stretch].end <= j) ++stretch;
            if (stretch < stretches_.size() && stretches_[stretch].begin == j &&
                stretches_[stretch].kind == TextStretch::COMMENT) {
                j = stretches_[stretch].end;
                continue;
            }
            if (!is_blank(s[j])) break;
            ++j;
        }
        return j;
    };
    // A comment right after CONST separates it from what follows just as a blank does.
    auto is_separator = [&](size_t pos) {
        if (pos >= n) return false;
        if (is_blank(s[pos])) return true;
        auto at = std::lower_bound(stretches_.begin(), stretches_.end(), pos,
                                   [](const TextStretch& st, size_t p) { return st.begin < p; });
        return at != stretches_.end() && at->begin == pos && at->kind == TextStretch::COMMENT;
    };

    size_t i = 0;
    while (i < n) {
        if (k < stretches_.size() && stretches_[k].begin == i) {
            // A quoted text can be an operand, so a "*(" after it is a product.
            if (is_quoted(stretches_[k].kind)) previous = Previous::OTHER;
            i = stretches_[k].end;
            ++k;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (is_word_byte(c)) {
            size_t end = i + 1;
            while (end < n && is_word_byte(static_cast<unsigned char>(s[end]))) ++end;
            const std::string_view word = s.substr(i, end - i);
            // A part of a dotted name is no keyword.
            const bool dotted = (i > 0 && (s[i - 1] == '.' || s[i - 1] == ':')) ||
                                (end < n && (s[end] == '.' || s[end] == ':'));
            if (c == '@') {
                const int kind = token_kind(word, token_case);
                const size_t after = kind >= 0 ? next_significant(end) : n;
                if (kind >= 0 && after < n && s[after] == '(') {
                    // Marked even if the parenthesis never closes, whereas tokens_ receives closed
                    // tokens only.
                    opened_[kind] = true;
                    candidates.push_back({static_cast<MetaToken::Kind>(kind), i, after});
                }
            } else if (!dotted) {
                if (equals_upper(word, "CONST")) {
                    has_const_word_ = true;
                    // The flag is set for the word at any depth, but a block can start only
                    // outside parentheses and before a separator.
                    if (open_stack.empty() && is_separator(end)) const_words_.push_back(i);
                } else if (open_stack.empty() && (equals_upper(word, "SELECT") || equals_upper(word, "WITH"))) {
                    // Followers are the places where a CONST block must end: SELECT, WITH or ";"
                    // outside parentheses. One inside a subquery does not end it.
                    followers_.push_back(i);
                }
            }
            previous = dotted ? Previous::OTHER : Previous::WORD;
            previous_word = word;
            i = end;
            continue;
        }
        switch (c) {
            case '(':
                // Pairs are stored in the order they open, which keeps them sorted for the binary
                // search in closing(). One that never closes keeps kNoPosition.
                open_stack.push_back(parentheses_.size());
                parentheses_.emplace_back(i, kNoPosition);
                previous = Previous::OTHER;
                break;
            case ')':
                // A ")" with no partner is ignored, so it cannot disturb the pairs around it.
                if (!open_stack.empty()) {
                    parentheses_[open_stack.back()].second = i;
                    open_stack.pop_back();
                }
                previous = Previous::OTHER;
                break;
            case ',':
                previous = Previous::COMMA;
                break;
            case ';':
                if (open_stack.empty()) followers_.push_back(i);
                previous = Previous::OTHER;
                break;
            case '*':
                // "SELECT *(" and "a, *(" are lists, while in "price*(1 + tax)" the word before
                // the star opens no select item. The "(" must follow the star directly.
                if (i + 1 < n && s[i + 1] == '(' &&
                    (previous == Previous::COMMA || (previous == Previous::WORD && opens_select_item(previous_word))))
                    star_opens.push_back(i);
                previous = Previous::OTHER;
                break;
            default:
                if (!is_blank(static_cast<char>(c))) previous = Previous::OTHER;
                break;
        }
        ++i;
    }

    // Candidates were added in text order, so tokens_ is sorted by start, with an outer token
    // before one inside it. Unclosed ones are dropped.
    for (const Candidate& candidate : candidates) {
        const size_t close = closing(candidate.open);
        if (close != kNoPosition) tokens_.push_back({candidate.kind, candidate.start, candidate.open, close});
    }
    for (size_t star : star_opens) {
        const size_t close = closing(star + 1);
        if (close != kNoPosition) feature_lists_.push_back({star, star + 1, close});
    }
}

// For each CONST word, skips to the body, finds the next follower and trims blanks and comments
// off the end. Words and followers are both in text order, so one forward pass over each is
// enough.
void MetaScan::find_const_blocks() {
    const size_t n = text_.size();
    size_t next_follower = 0;
    size_t searched_from = 0;
    for (size_t word : const_words_) {
        // A CONST word inside the content of the block before is part of that block.
        if (word < searched_from) continue;
        // Five is the length of "CONST".
        size_t body = word + 5;
        // White space and comments after the word; it has at least one.
        size_t stretch = static_cast<size_t>(
            std::lower_bound(stretches_.begin(), stretches_.end(), body,
                             [](const TextStretch& st, size_t p) { return st.begin < p; }) -
            stretches_.begin());
        while (body < n) {
            if (stretch < stretches_.size() && stretches_[stretch].begin == body &&
                stretches_[stretch].kind == TextStretch::COMMENT) {
                body = stretches_[stretch++].end;
                continue;
            }
            if (!is_blank(text_[body])) break;
            ++body;
        }
        while (next_follower < followers_.size() && followers_[next_follower] < body) ++next_follower;
        // A CONST with no follower after it: none after a later one either.
        if (next_follower == followers_.size()) break;
        // The follower may stand right at the body, as in "CONST SELECT 1", and the block is then
        // kept with empty content.
        const size_t follower = followers_[next_follower];
        size_t content_end = follower;
        while (content_end > body) {
            const size_t last = content_end - 1;
            if (is_blank(text_[last])) {
                --content_end;
                continue;
            }
            // Finds the last stretch that begins at or before `last`. If it is a comment covering
            // that byte, the whole comment is cut; a quoted text ends the trimming.
            auto at = std::upper_bound(stretches_.begin(), stretches_.end(), last,
                                       [](size_t p, const TextStretch& st) { return p < st.begin; });
            if (at != stretches_.begin() && std::prev(at)->kind == TextStretch::COMMENT && std::prev(at)->end > last) {
                content_end = std::prev(at)->begin;
                continue;
            }
            break;
        }
        // A ";" that ends the block belongs to it, white space or not
        // before it: the statement after it must not open with one.
        const size_t end = text_[follower] == ';' ? follower + 1 : content_end;
        // In "CONST a = 1; SELECT a" the word is at 0, the body at 6, the content ends at 11 and
        // the block at 12, after the ";". Without the ";" both ends are 11.
        const_blocks_.push_back({word, body, content_end, end});
        searched_from = std::max(content_end, body);
    }
}

// Gives kNoPosition both for a parenthesis that never closes and for an offset that is no "(" in
// code.
size_t MetaScan::closing(size_t open) const {
    auto at = std::lower_bound(parentheses_.begin(), parentheses_.end(), open,
                               [](const std::pair<size_t, size_t>& p, size_t o) { return p.first < o; });
    return at != parentheses_.end() && at->first == open ? at->second : kNoPosition;
}

// The last stretch beginning at or before `pos` is the only one that can hold it; its end is
// exclusive.
bool MetaScan::in_code(size_t pos) const {
    auto at = std::upper_bound(stretches_.begin(), stretches_.end(), pos,
                               [](size_t p, const TextStretch& st) { return p < st.begin; });
    return at == stretches_.begin() || std::prev(at)->end <= pos;
}

std::string MetaScan::comments_blanked(size_t begin, size_t end) const {
    std::string out;
    out.reserve(end - begin);
    auto stretch = std::upper_bound(stretches_.begin(), stretches_.end(), begin,
                                    [](size_t p, const TextStretch& st) { return p < st.begin; });
    // The range may begin inside a stretch, so the search starts one earlier; the loop passes over
    // it if it has already ended.
    if (stretch != stretches_.begin()) --stretch;
    size_t i = begin;
    while (i < end) {
        while (stretch != stretches_.end() && stretch->end <= i) ++stretch;
        const bool inside = stretch != stretches_.end() && stretch->begin <= i;
        if (!inside || stretch->kind != TextStretch::COMMENT) {
            // Copies up to the next stretch, or to the end of the quoted text that `i` is in, but
            // never past the range.
            const size_t stop = stretch == stretches_.end() ? end : std::min(end, inside ? stretch->end : stretch->begin);
            out.append(text_, i, stop - i);
            i = stop;
            continue;
        }
        const size_t stop = std::min(end, stretch->end);
        for (; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(text_[i]);
            // One blank per code point: continuation bytes add none.
            if (c == '\n')
                out += '\n';
            else if ((c & 0xC0) != 0x80)
                out += ' ';
        }
    }
    return out;
}

// Notes where lines begin and, for text that is not pure ASCII, where each code point begins. Pure
// ASCII needs no second table, because byte offsets and code point indexes are then equal.
CodePoints::CodePoints(std::string_view text) : text_(text) {
    line_starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) ascii_ = false;
        if (c == '\n') line_starts_.push_back(i + 1);
    }
    if (ascii_) return;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts_.push_back(i);
    // One extra entry for the end of the text, so that the position just after the last character
    // can be converted too.
    starts_.push_back(text.size());
}

int64_t CodePoints::index(size_t byte_offset) const {
    if (ascii_) return static_cast<int64_t>(std::min(byte_offset, text_.size()));
    return static_cast<int64_t>(std::lower_bound(starts_.begin(), starts_.end(), byte_offset) - starts_.begin());
}

// An index equal to the number of code points gives the end of the text; a negative or larger one
// gives kNoPosition.
size_t CodePoints::byte_offset(int64_t index) const {
    if (index < 0) return kNoPosition;
    const size_t at = static_cast<size_t>(index);
    if (ascii_) return at <= text_.size() ? at : kNoPosition;
    return at < starts_.size() ? starts_[at] : kNoPosition;
}

std::pair<int64_t, int64_t> CodePoints::line_and_column(size_t byte_offset) const {
    const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), byte_offset);
    const size_t line = static_cast<size_t>(next - line_starts_.begin()) - 1;
    return {static_cast<int64_t>(line + 1), index(byte_offset) - index(line_starts_[line])};
}

// Takes and returns code point indexes, not bytes. The result is -1 if the start is no "(" in code
// or the parenthesis never closes. For "(a(b))" from 0 the depth goes 1, 2, 1, 0 and the answer is
// 5.
int64_t find_matching_parentheses(std::string_view text, int64_t start_pos) {
    const CodePoints points(text);
    const size_t open = points.byte_offset(start_pos);
    if (open == kNoPosition || open >= text.size() || text[open] != '(') return -1;
    const std::vector<TextStretch> stretches = quoted_and_commented(text);
    auto stretch = std::upper_bound(stretches.begin(), stretches.end(), open,
                                    [](size_t p, const TextStretch& st) { return p < st.begin; });
    // An opening parenthesis inside a quoted text or comment has no partner in code.
    if (stretch != stretches.begin() && std::prev(stretch)->end > open) return -1;
    int64_t depth = 0;
    for (size_t i = open; i < text.size();) {
        if (stretch != stretches.end() && stretch->begin == i) {
            i = (stretch++)->end;
            continue;
        }
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return points.index(i);
        ++i;
    }
    return -1;
}

std::string blank_sql_comments(std::string_view text) {
    const MetaScan scan(text);
    return scan.comments_blanked(0, text.size());
}

// Equal texts need no mapping, so positions_ stays null and position() returns the scanned line
// and column directly.
TextOrigin::TextOrigin(std::string_view scanned, std::string_view original) : scanned_(scanned) {
    if (scanned != original) positions_ = std::make_shared<SourcePositions>(original, scanned);
}

std::pair<int64_t, int64_t> TextOrigin::position(size_t byte_offset) const {
    const auto [line, column] = scanned_.line_and_column(byte_offset);
    if (!positions_) return {line, column};
    const TextPosition original = positions_->original({line, column});
    return {original.line, original.column};
}

// A list with one Location, the form in which the exceptions here take their places.
Value TextOrigin::location(size_t byte_offset) const {
    const auto [line, column] = position(byte_offset);
    return Value::list({Value(std::make_shared<Location>(line, column))});
}

std::string TextOrigin::where(size_t byte_offset) const {
    const auto [line, column] = position(byte_offset);
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Cuts after 80 code points rather than bytes, so a multi-byte character is not split. A text of
// exactly 80 is shown whole, without the dots.
std::string shown_text(std::string_view text) {
    constexpr size_t kShown = 80;
    size_t i = 0, count = 0;
    while (i < text.size() && count < kShown) {
        next_code_point(text, i);
        ++count;
    }
    if (i >= text.size()) return std::string(text);
    return std::string(text.substr(0, i)) + "...";
}

// `close` is the offset of the ")" itself, hence the extra one in the length.
std::string token_text(const MetaScan& scan, const MetaToken& token) {
    return std::string(scan.text().substr(token.start, token.close + 1 - token.start));
}

const char* token_word(MetaToken::Kind kind) {
    switch (kind) {
        case MetaToken::ECHO: return "@echo";
        case MetaToken::LITERAL: return "@literal";
        case MetaToken::BIND_KEYSET: return "@bind_keyset";
    }
    return "@";
}

// Throws at the first token that stands inside another one or, when `const_blocks` is set, inside
// a CONST block. Tokens come in text order and an overlap throws at once, so comparing with the
// token just before is enough.
void refuse_overlapping_tokens(const MetaScan& scan, const TextOrigin& origin, bool const_blocks) {
    const std::vector<MetaToken>& tokens = scan.tokens();
    const std::vector<ConstBlock>& blocks = scan.const_blocks();
    const MetaToken* outer = nullptr;
    size_t block = 0;
    for (const MetaToken& token : tokens) {
        if (outer && token.start < outer->close) {
            throw UserException("META-NESTED-TOKEN",
                                shown_text(token_text(scan, token)) + " at " + origin.where(token.start) +
                                    " stands inside " + shown_text(token_text(scan, *outer)) + " at " +
                                    origin.where(outer->start) +
                                    ": a token cannot hold another one. Compute the inner value in a CONST block "
                                    "and name the constant instead.",
                                origin.location(token.start));
        }
        outer = &token;
        if (!const_blocks) continue;
        while (block < blocks.size() && blocks[block].end <= token.start) ++block;
        // The loop above dropped the blocks that end before this token, so the current block holds
        // it if it starts no later.
        if (block < blocks.size() && blocks[block].start <= token.start)
            throw UserException("META-TOKEN-IN-CONST-BLOCK",
                                shown_text(token_text(scan, token)) + " at " + origin.where(token.start) +
                                    " stands inside the CONST block at " + origin.where(blocks[block].start) +
                                    ": a constant is computed from its expression as written. Write the "
                                    "expression itself, or a constant defined before it.",
                                origin.location(token.start));
    }
}

// The reverse of line_and_column(): the column is added to the code point index of the line's
// start and then converted to bytes.
size_t CodePoints::byte_offset_at(int64_t line, int64_t column) const {
    if (line < 1 || column < 0 || static_cast<size_t>(line) > line_starts_.size()) return kNoPosition;
    return byte_offset(index(line_starts_[static_cast<size_t>(line - 1)]) + column);
}

// Edits must be added left to right without overlap, so that `begin` is not before the end of the
// last one. After replace(4, 10, 3), an edit at 15 starts in the rewritten text at 4 + 3 + (15 -
// 10) = 12.
void TextEdits::replace(size_t begin, size_t end, size_t length) {
    size_t rewritten_begin = begin;
    if (!edits_.empty()) {
        const Edit& last = edits_.back();
        rewritten_begin = last.rewritten_begin + last.length + (begin - last.end);
    }
    edits_.push_back({begin, end, length, rewritten_begin});
}

// An offset inside a replacement maps to the start of what it replaced, and one after it is
// shifted. With the single edit (4, 10, 3), offset 5 gives 4 and offset 9 gives 10 + (9 - 4 - 3) =
// 12. Before the first edit, offsets are unchanged.
size_t TextEdits::source_offset(size_t rewritten) const {
    auto after = std::upper_bound(edits_.begin(), edits_.end(), rewritten,
                                  [](size_t p, const Edit& e) { return p < e.rewritten_begin; });
    if (after == edits_.begin()) return rewritten;
    const Edit& edit = *std::prev(after);
    if (rewritten < edit.rewritten_begin + edit.length) return edit.begin;
    return edit.end + (rewritten - edit.rewritten_begin - edit.length);
}

// Reduces runs of blank lines in code to one line break and strips both ends. It works in two
// passes: the runs are noted while copying, and the edits are reported once the stripped ends are
// known.
std::string collapse_blank_lines(std::string_view text, TextEdits* edits) {
    const std::vector<TextStretch> stretches = quoted_and_commented(text);
    std::string out;
    out.reserve(text.size());
    TextEdits collapsed;
    struct Run {
        size_t begin, end, at;  // the source stretch and where its line break is written
    };
    std::vector<Run> runs;
    size_t k = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (k < stretches.size() && stretches[k].end <= i) ++k;
        // Quoted texts are copied whole, so blank lines in them survive.
        if (k < stretches.size() && stretches[k].begin == i && is_quoted(stretches[k].kind)) {
            out.append(text, i, stretches[k].end - i);
            i = stretches[k].end;
            continue;
        }
        if (text[i] != '\n') {
            out += text[i++];
            continue;
        }
        // The white space after this line break, up to the next quoted text
        // or comment; the run ends at its last line break.
        const size_t limit = k < stretches.size() ? stretches[k].begin : text.size();
        // Inside a comment `limit` lies at or before `i`, so the loop below does not run and the
        // comment keeps its line breaks.
        size_t last_break = i;
        for (size_t j = i + 1; j < limit && is_blank(text[j]); ++j)
            if (text[j] == '\n') last_break = j;
        // In "a\n \n\nb" the run goes from offset 1 to 5 and one line break replaces it. Blanks
        // after the last break are not part of the run, so indentation stays.
        if (last_break > i) {
            collapsed.replace(i, last_break + 1, 1);
            runs.push_back({i, last_break + 1, out.size()});
        }
        out += '\n';
        i = last_break + 1;
    }
    const std::string_view stripped = strip_unicode_space(out);
    if (edits) {
        // The stripped ends, then the runs, as edits of the text received.
        const size_t lead = static_cast<size_t>(stripped.data() - out.data());
        const size_t tail = out.size() - lead - stripped.size();
        // `lead` and `tail` are measured in the collapsed text, and its edits turn them into
        // offsets of the text received.
        const size_t lead_source = collapsed.source_offset(lead);
        const size_t tail_source = collapsed.source_offset(out.size() - tail);
        if (lead) edits->replace(0, lead_source, 0);
        // Runs within the stripped ends are left out, because the edits for those ends already
        // cover them. The order of lead, runs and tail keeps the edits left to right, as replace()
        // requires.
        for (const Run& run : runs)
            if (run.at >= lead && run.at < out.size() - tail) edits->replace(run.begin, run.end, 1);
        if (tail) edits->replace(tail_source, text.size(), 0);
    }
    return std::string(stripped);
}

}  // namespace velmora
